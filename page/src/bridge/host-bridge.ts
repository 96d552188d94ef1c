// The one way the page talks to the host. The host injects `window.__VLM_HOST__` before
// any page script runs; the page checks for it at every call, never once, so the same
// build also runs in an ordinary browser, where each operation takes its fallback.

export type EventHandler<T = unknown> = (payload: T) => void;
export type Unlisten = () => void;

export interface HostBridge {
  /** Resolves with the reply; rejects with the host's error text (a plain string). */
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  /** Registers a handler for a host event; answers an id for `unlisten`. */
  listen(event: string, handler: EventHandler): number;
  unlisten(id: number): void;
}

export const HOST_UNAVAILABLE = "VLM host runtime is unavailable.";

declare global {
  interface Window {
    __VLM_HOST__?: HostBridge;
  }
}

export function getHost(): HostBridge | undefined {
  return typeof window === "undefined" ? undefined : window.__VLM_HOST__;
}

export function isHostAvailable(): boolean {
  return getHost() !== undefined;
}

/**
 * Calls a host command. Without the host it fails at once with an Error saying the runtime
 * is unavailable. A failure reply is the host's error sentence itself, as a plain string.
 */
export async function invoke<T = unknown>(
  command: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  const host = getHost();
  if (!host) throw new Error(HOST_UNAVAILABLE);
  return (await host.invoke(command, args)) as T;
}

/** Subscribes to a host event; without the host it does nothing. */
export async function listen<T = unknown>(
  event: string,
  handler: EventHandler<T>,
): Promise<Unlisten> {
  const host = getHost();
  if (!host) return () => {};
  const id = host.listen(event, handler as EventHandler);
  let active = true;
  return () => {
    if (!active) return;
    active = false;
    host.unlisten(id);
  };
}

// Shell operations the page may call directly; the host checks each against the page's
// permissions before it runs.

export interface PhysicalPosition {
  x: number;
  y: number;
}

export const WINDOW_MOVED_EVENT = "shell:window-moved";

export function startDragging(): Promise<void> {
  return invoke<void>("plugin:window|start_dragging");
}

export function setWindowPosition(position: PhysicalPosition): Promise<void> {
  return invoke<void>("plugin:window|set_position", { x: position.x, y: position.y });
}

export function onWindowMoved(handler: EventHandler<PhysicalPosition>): Promise<Unlisten> {
  return listen<PhysicalPosition>(WINDOW_MOVED_EVENT, handler);
}
