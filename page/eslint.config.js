import { readdirSync } from "node:fs";
import js from "@eslint/js";
import globals from "globals";
import { createNodeResolver, importX } from "eslint-plugin-import-x";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

const here = import.meta.dirname;
const sections = readdirSync(`${here}/src/sections`, { withFileTypes: true })
  .filter((entry) => entry.isDirectory())
  .map((entry) => entry.name);
// Everything the frame builds on; none of it may reach back up into the frame.
const belowFrame = [
  "bridge",
  "config",
  "engine",
  "notifications",
  "now-playing",
  "sections",
  "texts",
  "update",
  "waveform",
].map((folder) => `./src/${folder}`);
const testFiles = ["**/*.test.{ts,tsx}", "src/test-setup.ts", "src/testing/**", "e2e/**"];
const layerZones = [
  ...sections.map((name) => ({
    target: `./src/sections/${name}`,
    from: "./src/sections",
    except: [`./${name}`],
    message: "A section stands on its own; share through a folder outside sections/.",
  })),
  {
    target: belowFrame,
    from: "./src/frame",
    message: "Only the frame composes the features; pass what they need in.",
  },
];
const productZones = [
  ...layerZones,
  { target: "./src", from: "./src/testing", message: "Test doubles are for tests only." },
];

export default tseslint.config(
  { ignores: ["dist", "node_modules", "test-results"] },
  {
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    files: ["**/*.{ts,tsx}"],
    languageOptions: { ecmaVersion: 2022, globals: { ...globals.browser, ...globals.node } },
    plugins: { "react-hooks": reactHooks, "import-x": importX },
    settings: {
      // The import rules follow imports into TypeScript files only with these two.
      "import-x/extensions": [".ts", ".tsx", ".js"],
      "import-x/parsers": { "@typescript-eslint/parser": [".ts", ".tsx"] },
      "import-x/resolver-next": [createNodeResolver({ extensions: [".ts", ".tsx", ".js"] })],
    },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "warn",
      "import-x/no-cycle": "error",
      // Dev dependencies (the test runner among them) only where tests and the build run.
      "import-x/no-extraneous-dependencies": [
        "error",
        {
          devDependencies: [...testFiles, "vite.config.ts"].map((glob) => `${here}/${glob}`),
          packageDir: here,
        },
      ],
    },
  },
  {
    // Imports flow frame -> features -> shared: one section never reaches into another, and
    // nothing the frame builds on reaches back into it. Test doubles stay out of what ships.
    files: ["src/**/*.{ts,tsx}"],
    ignores: testFiles,
    rules: { "import-x/no-restricted-paths": ["error", { basePath: here, zones: productZones }] },
  },
  {
    files: ["src/**/*.test.{ts,tsx}", "src/test-setup.ts", "src/testing/**"],
    rules: { "import-x/no-restricted-paths": ["error", { basePath: here, zones: layerZones }] },
  },
  {
    // The engine and the waveform are plain modules; only their thin adapters see React.
    files: ["src/engine/**", "src/waveform/**"],
    ignores: ["**/use-*.{ts,tsx}", "src/waveform/waveform.{tsx,test.tsx}"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            {
              group: ["react", "react/*", "react-dom", "react-dom/*", "@testing-library/react"],
              message: "Keep React in the adapter (use-*.ts, waveform.tsx).",
            },
          ],
        },
      ],
    },
  },
);
