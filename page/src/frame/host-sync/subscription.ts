import type { Unlisten } from "../../bridge/host-bridge";

/**
 * Starts an asynchronous subscription and answers its withdrawal. A subscription that
 * completes after it was withdrawn is ended at once, so a handler never outlives its owner.
 */
export function holdSubscription(subscribe: () => Promise<Unlisten>): () => void {
  let withdrawn = false;
  let unlisten: Unlisten | null = null;
  subscribe().then(
    (end) => {
      if (withdrawn) end();
      else unlisten = end;
    },
    () => {
      // A subscription that cannot be made leaves nothing to end.
    },
  );
  return () => {
    withdrawn = true;
    unlisten?.();
    unlisten = null;
  };
}
