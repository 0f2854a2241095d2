#!/bin/sh
# Redraws the deck pictures from the drawings in this folder (ImageMagick 6). The PNG/JPEG files
# are committed, so building the decks does not need ImageMagick; run this after changing a drawing.
set -e
cd "$(dirname "$0")"

# Gold cross with a soft glow, for section titles and the cover.
convert -size 240x320 xc:none -fill '#E9C46A' \
  -draw "roundrectangle 106,24 134,296 6,6" -draw "roundrectangle 52,88 188,116 6,6" \
  \( +clone -background '#FFF3C4' -shadow 70x10+0+0 \) +swap -background none -layers merge +repage \
  -gravity center -extent 240x320 -depth 8 -strip cross.png

# Birthday cake decoration.
convert -background none msvg:cake.svg -depth 8 -strip cake.png

# Doxology video thumbnail: a dove in a soft light with a play button.
convert -size 640x480 radial-gradient:'#3A7BC0'-'#081C33' \
  \( -size 640x480 xc:none -fill '#F6E7B0' -draw "circle 350,220 350,330" -blur 0x40 \
     -channel A -evaluate multiply 0.45 +channel \) -composite \
  \( -background none msvg:dove.svg \) -composite -strip -quality 88 doxology.jpg
