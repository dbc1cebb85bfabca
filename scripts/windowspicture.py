#!/usr/bin/env python3
"""Picture checks of scripts/windows.sh, on the game's captures and screen grabs.

  windowspicture.py same CAPTURE_A CAPTURE_B
      the two captures (8-bit TGA with a colour map, as the game writes them) show the same pixels
  windowspicture.py within CAPTURE GRAB.rgb WIDTH HEIGHT
      the capture's picture appears, pixel for pixel, somewhere in a raw RGB grab of a screen
      (prints where); with the grab exactly the capture's size it must be the whole grab
Exit 0 when the check holds, 1 when it does not, 2 on unreadable input.
"""
import sys


def readtga(path):
    """The capture's pixels as rows of RGB bytes, top row first: (width, height, bytes)."""
    data = open(path, 'rb').read()
    if len(data) < 18:
        raise ValueError(path + ': too short for a TGA file')
    idlen, maptype, kind = data[0], data[1], data[2]
    mapfirst = data[3] | data[4] << 8
    maplen = data[5] | data[6] << 8
    mapbits = data[7]
    width = data[12] | data[13] << 8
    height = data[14] | data[15] << 8
    bits, desc = data[16], data[17]
    at = 18 + idlen
    palette = []
    if maptype == 1:
        step = mapbits // 8
        for i in range(maplen):
            e = data[at + i * step: at + i * step + step]
            palette.append(bytes((e[2], e[1], e[0])))  # stored blue, green, red
        at += maplen * step
    pixels = data[at:]
    rows = []
    if kind == 1 and bits == 8:
        if len(pixels) < width * height:
            raise ValueError(path + ': pixels cut short')
        for y in range(height):
            row = pixels[y * width:(y + 1) * width]
            rows.append(b''.join(palette[i - mapfirst] for i in row))
    elif kind == 2 and bits in (24, 32):
        step = bits // 8
        for y in range(height):
            row = pixels[y * width * step:(y + 1) * width * step]
            rows.append(b''.join(bytes((row[x * step + 2], row[x * step + 1], row[x * step]))
                                 for x in range(width)))
    else:
        raise ValueError('%s: TGA type %d with %d bits is not read here' % (path, kind, bits))
    if not desc & 0x20:  # stored bottom row first
        rows.reverse()
    return width, height, rows


def main(argv):
    try:
        if len(argv) == 4 and argv[1] == 'same':
            a, b = readtga(argv[2]), readtga(argv[3])
            if a[0] != b[0] or a[1] != b[1]:
                print('sizes differ: %dx%d and %dx%d' % (a[0], a[1], b[0], b[1]))
                return 1
            bad = [y for y in range(a[1]) if a[2][y] != b[2][y]]
            if bad:
                print('%d rows differ, the first is row %d' % (len(bad), bad[0]))
                return 1
            print('same %dx%d picture' % (a[0], a[1]))
            return 0
        if len(argv) == 6 and argv[1] == 'within':
            w, h, rows = readtga(argv[2])
            gw, gh = int(argv[4]), int(argv[5])
            grab = open(argv[3], 'rb').read()
            if len(grab) != gw * gh * 3:
                print('the grab holds %d bytes, not %dx%d RGB' % (len(grab), gw, gh))
                return 2
            stride = gw * 3
            first = rows[0]
            for gy in range(gh - h + 1):
                line = grab[gy * stride:(gy + 1) * stride]
                x = line.find(first)
                while x >= 0:
                    if x % 3 == 0 and x // 3 + w <= gw:
                        gx = x // 3
                        if all(grab[(gy + y) * stride + gx * 3:(gy + y) * stride + (gx + w) * 3] == rows[y]
                               for y in range(h)):
                            print('the %dx%d picture is on the screen at (%d, %d)' % (w, h, gx, gy))
                            return 0
                    x = line.find(first, x + 1)
            print('the %dx%d picture is not on the %dx%d screen' % (w, h, gw, gh))
            return 1
    except (OSError, ValueError) as e:
        print(e)
        return 2
    print(__doc__)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
