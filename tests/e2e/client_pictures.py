"""What qv_test_client's scenarios must leave on an 800 x 400 window, drawn on whatever picture
a host's tests build (anything with put(x, y, colour) and fill(x, y, w, h, colour)), so the
Linux and the Wine tests expect one and the same picture. Stdlib only."""

RED, GREEN, BLUE = (255, 0, 0), (0, 255, 0), (0, 0, 255)
WHITE, MAGENTA = (255, 255, 255), (255, 0, 255)


def draw_scene(picture, text):
    """The "draw" scenario on black: text(x, y, string, colour) draws the font's opaque cells,
    which each host reads from its own copy of the font."""
    text(10, 10, "Hi", WHITE)
    picture.fill(100, 50, 101, 1, GREEN)
    picture.fill(100, 100, 30, 20, MAGENTA)
    rx, ry = 30, 20
    for dy in range(-ry, ry + 1):
        for dx in range(-rx, rx + 1):
            if dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry:
                picture.put(400 + dx, 200 + dy, BLUE)
    for i, colour in enumerate([RED, GREEN, BLUE, (255, 255, 0), (0, 255, 255), MAGENTA]):
        picture.put(600 + i % 3, 100 + i // 3, colour)


def scale_scene(picture):
    """The "scale" scenario on black: the top-left 400 x 200 fill the window, every pixel a
    2 x 2 block."""
    picture.fill(0, 0, 2, 2, RED)
    picture.fill(2, 0, 2, 2, GREEN)
    picture.fill(798, 398, 2, 2, RED)
