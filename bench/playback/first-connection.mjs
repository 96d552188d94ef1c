// Listens on 127.0.0.1:PORT and prints the wall-clock time (Unix milliseconds) of the first
// connection, then forwards every connection to FORWARD_PORT (when given) so the program
// measured keeps working; without FORWARD_PORT it answers a tiny HTTP 204. Prints "ready"
// once listening.
//   node first-connection.mjs PORT [FORWARD_PORT]
import net from "node:net";

const [port, forward] = process.argv.slice(2).map(Number);
let first = true;
const server = net.createServer((socket) => {
  if (first) {
    first = false;
    console.log(String(Date.now()));
  }
  if (forward) {
    const upstream = net.connect(forward, "127.0.0.1");
    socket.pipe(upstream).pipe(socket);
    upstream.on("error", () => socket.destroy());
    socket.on("error", () => upstream.destroy());
  } else {
    socket.once("data", () =>
      socket.end("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n"),
    );
    socket.on("error", () => {});
  }
});
server.listen(port, "127.0.0.1", () => console.log("ready"));
