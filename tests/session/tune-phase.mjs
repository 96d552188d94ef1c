// Where in its one-second cycle the demo's live tune is, window by window: the lag at which a
// stretch of the recording best matches the tune as the station's media were made from it
// (demo-station/media/make-media.sh). The tune repeats every second, so the phase tells a skip
// or a repeat of the stream modulo one second: between two points of an unbroken recording the
// phase stays the same, give or take the sound card's clock.
/** The live tune at `rate`, `seconds` long: base tone, plucked arpeggio, bass pulse. */
function tune(rate, seconds) {
  const out = new Float64Array(Math.round(rate * seconds));
  for (let i = 0; i < out.length; i++) {
    const t = i / rate;
    const step = Math.floor(t / 0.25) % 4;
    const ratio = [1, 1.25, 1.5, 2][step];
    out[i] =
      0.45 * Math.sin(2 * Math.PI * 440 * t) +
      0.18 *
        Math.exp(-6 * (t % 0.25)) *
        Math.sin(2 * Math.PI * 440 * ratio * t) +
      0.1 * Math.exp(-3 * (t % 0.5)) * Math.sin(2 * Math.PI * 220 * t);
  }
  return out;
}

/** In-place iterative radix-2 FFT; `inverse` leaves the result unscaled. */
function fft(re, im, inverse) {
  const n = re.length;
  for (let i = 1, j = 0; i < n; i++) {
    let bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      [re[i], re[j]] = [re[j], re[i]];
      [im[i], im[j]] = [im[j], im[i]];
    }
  }
  for (let size = 2; size <= n; size <<= 1) {
    const angle = ((inverse ? 2 : -2) * Math.PI) / size;
    const stepRe = Math.cos(angle);
    const stepIm = Math.sin(angle);
    for (let start = 0; start < n; start += size) {
      let wRe = 1;
      let wIm = 0;
      for (let k = 0; k < size / 2; k++) {
        const a = start + k;
        const b = a + size / 2;
        const tRe = re[b] * wRe - im[b] * wIm;
        const tIm = re[b] * wIm + im[b] * wRe;
        re[b] = re[a] - tRe;
        im[b] = im[a] - tIm;
        re[a] += tRe;
        im[a] += tIm;
        const next = wRe * stepRe - wIm * stepIm;
        wIm = wRe * stepIm + wIm * stepRe;
        wRe = next;
      }
    }
  }
}

/**
 * One entry per `windowSeconds` of `samples` (Int16 at `rate`) that holds sound: its start in
 * seconds, and `ms`, how far the tune is ahead of the recording there (0 to 999): the tune's
 * phase at the window less the window's own start. Unbroken sound keeps it steady; a skip of
 * the stream by d seconds moves it by d, modulo a second.
 */
export function tunePhases(samples, rate, windowSeconds = 0.25) {
  const size = Math.round(rate * windowSeconds);
  let n = 1;
  while (n < rate + size) n <<= 1;
  const reference = tune(rate, (n - 1) / rate);
  // The reference's energy under the window at each lag: its loudness moves with the pulses,
  // so the raw correlation would favour its loud stretches over the matching one.
  const energyBefore = new Float64Array(reference.length + 1);
  for (let i = 0; i < reference.length; i++)
    energyBefore[i + 1] = energyBefore[i] + reference[i] * reference[i];
  const refRe = new Float64Array(n);
  refRe.set(reference);
  const refIm = new Float64Array(n);
  fft(refRe, refIm, false);
  const score = (correlation, lag) =>
    correlation / Math.sqrt(energyBefore[lag + size] - energyBefore[lag]);

  const phases = [];
  for (let start = 0; start + size <= samples.length; start += size) {
    const re = new Float64Array(n);
    const im = new Float64Array(n);
    let energy = 0;
    for (let i = 0; i < size; i++) {
      re[i] = samples[start + i] / 32768;
      energy += re[i] * re[i];
    }
    if (Math.sqrt(energy / size) < 0.01) continue; // quiet: nothing to place
    fft(re, im, false);
    // Correlation: reference times the conjugate of the window.
    for (let k = 0; k < n; k++) {
      const a = refRe[k] * re[k] + refIm[k] * im[k];
      const b = refIm[k] * re[k] - refRe[k] * im[k];
      re[k] = a;
      im[k] = b;
    }
    fft(re, im, true);
    let best = 0;
    let bestScore = score(re[0], 0);
    for (let lag = 1; lag < rate; lag++) {
      const lagScore = score(re[lag], lag);
      if (lagScore > bestScore) [best, bestScore] = [lag, lagScore];
    }
    const at = start / rate;
    phases.push({
      at,
      ms: ((((best / rate - at) * 1000) % 1000) + 1000) % 1000,
    });
  }
  return phases;
}

/** The shortest way from phase `from` to phase `to`, in ms (-500 to 500). */
export function phaseStep(from, to) {
  let step = (to - from) % 1000;
  if (step > 500) step -= 1000;
  if (step <= -500) step += 1000;
  return step;
}

/** The typical offset of `phases` (tunePhases), unwrapped around its first entry; null if none. */
export function typicalOffset(phases) {
  if (phases.length === 0) return null;
  const first = phases[0].ms;
  const steps = phases
    .map(({ ms }) => phaseStep(first, ms))
    .sort((a, b) => a - b);
  return (first + steps[Math.floor(steps.length / 2)] + 1000) % 1000;
}
