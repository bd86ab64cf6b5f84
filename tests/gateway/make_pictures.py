#!/usr/bin/python3
"""Draws the sample pictures the gateway serves (club crests, sponsor badges, bookmaker logos and
the advert banner) as small baseline JPEG files in pictures/. Run it again after changing a
club, a sponsor or a bookmaker in screens/football.py; it needs Debian's python3-pil, which the
gateway itself does not."""

import os
import sys

from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from screens import football  # noqa: E402

FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf'
CREST = (96, 104)
BADGE = (168, 64)
# The logo fills the bookmaker's slot in an Odds Discovery row.
BOOK = (82, 18)
ADVERT = (160, 48)


def rgb(value):
    return (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF


def font(size):
    try:
        return ImageFont.truetype(FONT, size)
    except OSError:
        return ImageFont.load_default()


def centred(draw, box, text, size, fill):
    # The largest size up to the given one at which the text fits the box, with a margin.
    while True:
        f = font(size)
        left, top, right, bottom = draw.textbbox((0, 0), text, font=f)
        if right - left <= box[2] - box[0] - 4 or size <= 6:
            break
        size -= 1
    x = box[0] + (box[2] - box[0] - (right - left)) / 2 - left
    y = box[1] + (box[3] - box[1] - (bottom - top)) / 2 - top
    draw.text((x, y), text, font=f, fill=fill)


def initials(name):
    return ''.join(w[0] for w in name.split() if w[0].isalpha())[:3].upper()


def crest(club):
    """A shield in the club's colours on its background colour, with its initials."""
    w, h = CREST
    image = Image.new('RGB', CREST, rgb(club.colour))
    draw = ImageDraw.Draw(image)
    shield = [(10, 8), (w - 10, 8), (w - 10, h * 0.55), (w / 2, h - 6), (10, h * 0.55)]
    draw.polygon(shield, fill=rgb(club.trim))
    inner = [(16, 14), (w - 16, 14), (w - 16, h * 0.53), (w / 2, h - 16), (16, h * 0.53)]
    draw.polygon(inner, fill=rgb(club.colour))
    draw.rectangle([16, 40, w - 16, 48], fill=rgb(club.trim))
    centred(draw, (16, 16, w - 16, 40), initials(club.name), 17, rgb(club.trim))
    centred(draw, (16, 50, w - 16, 76), str(club.founded), 11, rgb(club.trim))
    return image


def badge(club):
    """The sponsor's name on a white badge framed in the club's colour."""
    image = Image.new('RGB', BADGE, (255, 255, 255))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle([3, 3, BADGE[0] - 4, BADGE[1] - 4], radius=10, outline=rgb(club.colour), width=3)
    words = club.sponsor.split()
    centred(draw, (8, 8, BADGE[0] - 8, 34), words[0], 16, rgb(club.colour))
    centred(draw, (8, 32, BADGE[0] - 8, 56), ' '.join(words[1:]).upper(), 11, (80, 80, 80))
    return image


def bookmaker(book):
    back, text = football.BOOKMAKER_COLOURS[book[0]]
    image = Image.new('RGB', BOOK, rgb(back))
    draw = ImageDraw.Draw(image)
    centred(draw, (0, 0, BOOK[0], BOOK[1]), book[1], 11, rgb(text))
    return image


def advert(book):
    """A banner of the bookmaker that advertises with a bet."""
    back, text = football.BOOKMAKER_COLOURS[book[0]]
    image = Image.new('RGB', ADVERT, rgb(back))
    draw = ImageDraw.Draw(image)
    draw.rectangle([0, 34, ADVERT[0], ADVERT[1]], fill=rgb(text))
    centred(draw, (0, 2, ADVERT[0], 34), book[1], 19, rgb(text))
    centred(draw, (0, 34, ADVERT[0], ADVERT[1]), 'Best odds every match', 10, rgb(back))
    return image


def save(image, name, folder):
    # Baseline JFIF 1.01, no progressive scan: what every decoder reads.
    image.save(os.path.join(folder, name), 'JPEG', quality=85, optimize=True, progressive=False)


def main():
    folder = football.PICTURES
    os.makedirs(folder, exist_ok=True)
    for club in football.CLUBS:
        save(crest(club), 'team-%d.jpg' % club.id, folder)
        save(badge(club), 'sponsor-%d.jpg' % club.id, folder)
    for book in football.BOOKMAKERS:
        save(bookmaker(book), 'book-%d.jpg' % book[0], folder)
        save(advert(book), 'advert-%d.jpg' % book[0], folder)


if __name__ == '__main__':
    main()
