#!/usr/bin/env bash
# Makes the demo station's audio and artwork in OUTDIR (nothing here is committed):
#   hls/      live loop: 59.9 s (whole 2 s segments, the last a little shorter) of AAC in 2 s MPEG-TS segments plus ffmpeg's index.m3u8
#   stream/   loop.mp3: 30 s of constant 128 kb/s MP3 for the endless MP3 stream
#   mixes/    1.mp3 .. 17.mp3: 20 s mixes, one base pitch each
#   art/      1.png .. 12.png: artwork squares
# Every tune is a steady base tone with a plucked arpeggio and a bass pulse on top, kept
# quieter than the base tone so that the base tone alone sets the zero-crossing rate.
set -euo pipefail
out="${1:?usage: make-media.sh OUTDIR}"
command -v ffmpeg >/dev/null || { echo "make-media.sh: ffmpeg is needed" >&2; exit 1; }

work="$(mktemp -d "${out%/}.tmp.XXXXXX")"
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -p "$work"/{hls,stream,mixes,art}

# tune BASE_HZ: base tone 0.45, arpeggio 0.18 stepping through 1, 5/4, 3/2, 2 times the base
# every 0.25 s with a pluck envelope, bass pulse 0.1 at half the base.
tune() {
  local f="$1"
  local step='mod(floor(t/0.25)\,4)'
  local ratio="(1+0.25*eq(${step}\,1)+0.5*eq(${step}\,2)+1*eq(${step}\,3))"
  echo "aevalsrc=0.45*sin(2*PI*${f}*t)+0.18*exp(-6*mod(t\,0.25))*sin(2*PI*${f}*${ratio}*t)+0.1*exp(-3*mod(t\,0.5))*sin(2*PI*${f}/2*t)"
}

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }

ff -f lavfi -i "$(tune 440):s=44100:d=59.9" -ac 2 -c:a aac -b:a 128k \
  -f hls -hls_time 2 -hls_list_size 0 -hls_playlist_type vod \
  -hls_segment_filename "$work/hls/seg%03d.ts" "$work/hls/index.m3u8" &

ff -f lavfi -i "$(tune 660):s=44100:d=30" -ac 2 -c:a libmp3lame -b:a 128k \
  -write_xing 0 -id3v2_version 0 "$work/stream/loop.mp3" &

for n in $(seq 1 17); do
  ff -f lavfi -i "$(tune $((200 + 12 * n))):s=22050:d=20" -ac 1 -c:a libmp3lame -b:a 64k \
    -write_xing 0 -id3v2_version 0 "$work/mixes/$n.mp3"
done &

colors=(0x1b2a49 0x6b1d2f 0x0f4c3a 0x3d2c63 0x7a4b12 0x113f5c 0x4a1942 0x2e4a1c 0x5c1f1f
        0x1f3d5c 0x4d3b0e 0x26264d)
for n in $(seq 1 12); do
  ff -f lavfi -i "gradients=s=320x320:c0=${colors[$((n - 1))]}:c1=0xc9a227:x0=0:y0=0:x1=320:y1=320:d=1:r=1" \
    -frames:v 1 "$work/art/$n.png"
done &

status=0
for job in $(jobs -p); do wait "$job" || status=1; done
[ "$status" = 0 ] || { echo "make-media.sh: ffmpeg failed" >&2; exit 1; }

rm -rf "$out"
mv "$work" "$out"
trap - EXIT
echo "demo media ready in $out"
