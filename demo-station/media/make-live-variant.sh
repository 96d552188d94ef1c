#!/usr/bin/env bash
# Makes a media folder whose live loop is encoded otherwise than the demo's own, for tests that
# start a station on it (--media OUTDIR); the MP3 stream, mixes and artwork are BASE's (links).
#   make-live-variant.sh OUTDIR BASE VARIANT
#     48k           the 59.9 s loop at 48000 Hz instead of 44100 Hz
#     rate-change   29.9 s at 44100 Hz, then 29.9 s at 48000 Hz, each encoded on its own with a
#                   discontinuity between them in the loop's index (and at the wrap, as always)
# The tune is the demo's live tune (440 Hz base tone), so the same checks hear it.
set -euo pipefail
out="${1:?usage: make-live-variant.sh OUTDIR BASE VARIANT}"
base="$(cd "${2:?usage: make-live-variant.sh OUTDIR BASE VARIANT}" && pwd)"
variant="${3:?usage: make-live-variant.sh OUTDIR BASE VARIANT}"
command -v ffmpeg >/dev/null || { echo "make-live-variant.sh: ffmpeg is needed" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out/hls"
for part in stream mixes art; do ln -s "$base/$part" "$out/$part"; done

# The live tune of make-media.sh: base tone, plucked arpeggio, bass pulse.
tune() {
  local f=440 step='mod(floor(t/0.25)\,4)'
  local ratio="(1+0.25*eq(${step}\,1)+0.5*eq(${step}\,2)+1*eq(${step}\,3))"
  echo "aevalsrc=0.45*sin(2*PI*${f}*t)+0.18*exp(-6*mod(t\,0.25))*sin(2*PI*${f}*${ratio}*t)+0.1*exp(-3*mod(t\,0.5))*sin(2*PI*${f}/2*t)"
}

# part NAME RATE SECONDS: 2 s AAC segments NAME000.ts... and their index NAME.m3u8.
part() {
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "$(tune):s=$2:d=$3" -ac 2 \
    -c:a aac -b:a 128k -f hls -hls_time 2 -hls_list_size 0 -hls_playlist_type vod \
    -hls_segment_filename "$out/hls/$1%03d.ts" "$out/hls/$1.m3u8"
}
# The segment lines (EXTINF and name) of a part's index.
segments() { grep -A1 '^#EXTINF' "$out/hls/$1.m3u8" | grep -v '^--$'; }

case "$variant" in
  48k)
    part seg 48000 59.9
    mv "$out/hls/seg.m3u8" "$out/hls/index.m3u8"
    ;;
  rate-change)
    part a 44100 29.9
    part b 48000 29.9
    { printf '#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-PLAYLIST-TYPE:VOD\n'
      segments a
      echo '#EXT-X-DISCONTINUITY'
      segments b
      echo '#EXT-X-ENDLIST'
    } >"$out/hls/index.m3u8"
    rm "$out/hls/a.m3u8" "$out/hls/b.m3u8"
    ;;
  *) echo "make-live-variant.sh: unknown variant '$variant'" >&2; exit 1 ;;
esac
