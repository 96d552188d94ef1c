// A stand-in for the host bridge object the desktop host injects: records every command,
// answers them as a test says, and broadcasts events to the handlers the page registered.
import type { HostBridge } from "../bridge/host-bridge";

export type CommandReply = (args: Record<string, unknown>) => unknown;

export interface FakeHost {
  calls: { command: string; args: Record<string, unknown> }[];
  /** Commands and other ordered steps (storage writes, for instance) as they happened. */
  log: string[];
  replies: Map<string, CommandReply>;
  emit: (event: string, payload?: unknown) => void;
  handlerCount: (event: string) => number;
  commands: (command: string) => Record<string, unknown>[];
}

export function installFakeHost(): FakeHost {
  const handlers = new Map<number, { event: string; handler: (payload: unknown) => void }>();
  let nextId = 1;
  const fake: FakeHost = {
    calls: [],
    log: [],
    replies: new Map(),
    emit(event, payload = null) {
      for (const entry of [...handlers.values()]) {
        if (entry.event === event) entry.handler(payload);
      }
    },
    handlerCount(event) {
      return [...handlers.values()].filter((entry) => entry.event === event).length;
    },
    commands(command) {
      return fake.calls.filter((call) => call.command === command).map((call) => call.args);
    },
  };
  const bridge: HostBridge = {
    async invoke(command, args) {
      fake.calls.push({ command, args });
      fake.log.push(command);
      const reply = fake.replies.get(command);
      return reply ? reply(args) : null;
    },
    listen(event, handler) {
      const id = nextId++;
      handlers.set(id, { event, handler });
      return id;
    },
    unlisten(id) {
      handlers.delete(id);
    },
  };
  window.__VLM_HOST__ = bridge;
  return fake;
}

export function removeFakeHost(): void {
  delete window.__VLM_HOST__;
}
