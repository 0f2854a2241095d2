#!/bin/sh
# Redraws the deck pictures from the drawings in this folder (ImageMagick 6, its own SVG
# renderer). The PNG/JPEG files are committed, so building the decks does not need ImageMagick;
# run this after changing a drawing.
set -e
cd "$(dirname "$0")"

# Gold cross with a soft glow, for section titles, the cover and announcements.
convert -size 240x320 xc:none -fill '#E9C46A' \
  -draw "roundrectangle 106,24 134,296 6,6" -draw "roundrectangle 52,88 188,116 6,6" \
  \( +clone -background '#FFF3C4' -shadow 70x10+0+0 \) +swap -background none -layers merge +repage \
  -gravity center -extent 240x320 -depth 8 -strip cross.png

# Birthday cake decoration and the theme slides' emblems.
for name in cake star lantern sunrise heart burst wheat mountains tree; do
  convert -background none "msvg:$name.svg" -depth 8 -strip "$name.png"
done

# The dove alone (emblem of special meetings), cut from the doxology drawing.
sed -e '/r="44"/d' -e '/L306 414/d' -e 's/width="640" height="480" viewBox="0 0 640 480"/width="320" height="320" viewBox="200 80 320 320"/' \
  dove.svg > /tmp/pelorin-dove-emblem.svg
convert -background none msvg:/tmp/pelorin-dove-emblem.svg -depth 8 -strip dove.png
rm -f /tmp/pelorin-dove-emblem.svg

# Doxology video thumbnail: a dove in a soft light with a play button.
convert -size 640x480 radial-gradient:'#3A7BC0'-'#081C33' \
  \( -size 640x480 xc:none -fill '#F6E7B0' -draw "circle 350,220 350,330" -blur 0x40 \
     -channel A -evaluate multiply 0.45 +channel \) -composite \
  \( -background none msvg:dove.svg \) -composite -strip -quality 88 doxology.jpg
