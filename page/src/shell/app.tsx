// Placeholder root until the page shell lands.
export function App() {
  return <main className="app-shell" />;
}
