// The bouncing logos: placement, the step with its bounce, the beep cooldown, the frame bytes.
#include "logos.h"

#include <cstdio>
#include <cstdlib>

#include "connection.h"
#include "quorvane_protocol.h"

Entity ents[kLogoCount];
int32_t cooldown = 0;

int randDir() { return (rand() & 1) ? 1 : -1; }

// rand() is drawn even when the span is empty, so the order of the draws never changes.
static int32_t randBelow(int32_t span) {
    int32_t r = rand();
    return span > 0 ? r % span : 0;
}

// The direction's draw comes before the magnitude's.
static int32_t randStep() {
    int32_t direction = randDir();
    return direction * (rand() % 5 + 5);
}

void placeLogos(int32_t W, int32_t H) {
    for (Entity& e : ents) {
        e.x = randBelow(W - kLogoSide);
        e.y = randBelow(H - kLogoSide);
        e.dx = randStep();
        e.dy = randStep();
    }
}

// Touching an edge counts as a bounce, like passing it.
static bool bounceAxis(int32_t& pos, int32_t& step, int32_t size) {
    int32_t next = pos + step;
    if (next <= 0) {
        pos = 0;
    } else if (next + kLogoSide >= size) {
        pos = size - kLogoSide;
    } else {
        pos = next;
        return false;
    }
    step = -step;
    return true;
}

int update_ents(int i, int32_t W, int32_t H) {
    Entity& e = ents[i];
    bool bouncedX = bounceAxis(e.x, e.dx, W);
    bool bouncedY = bounceAxis(e.y, e.dy, H);
    return (bouncedX || bouncedY) ? 1 : 0;
}

int iconRead(const char* path, uint8_t* pixels, const char** why) {
    FILE* f = fopen(path, "rb");
    if (!f) {
        *why = "cannot open icon.raw";
        return -1;
    }
    // A longer file shows itself by a byte after the logo, without seeking.
    size_t got = fread(pixels, 1, kLogoBytes, f);
    bool longer = got == size_t(kLogoBytes) && fgetc(f) != EOF;
    bool failed = ferror(f) != 0;
    fclose(f);
    if (failed) {
        *why = "cannot read icon.raw";
        return -1;
    }
    if (got != size_t(kLogoBytes) || longer) {
        *why = "icon.raw is not 16384 bytes (a 64 x 64 raw ARGB picture)";
        return -1;
    }
    return 0;
}

void sendLogo(const uint8_t* pixels) {
    cmd_reset();
    cmd_op(OP_LOAD_BITMAP);
    cmd_u16(kLogoSide);
    cmd_u16(kLogoSide);
    fwrite(cmds, cmdp, 1, cmdOut);
    fwrite(pixels, kLogoBytes, 1, cmdOut);
    fflush(cmdOut);
}

void frameStart() {
    cmd_reset();
    cmd_color(0x00, 0x00, 0x00, 0xFF);
    cmd_op(OP_CLEAR);
    for (const Entity& e : ents) {
        cmd_move(e.x, e.y);
        cmd_op(OP_BLIT);
    }
}

// A beep sounds from the frame that starts it to the fourth after; the next may start in the
// sixth. The cooldown starts at 0, so the first frame cannot beep.
static void beep(int32_t bounces) {
    if (bounces != 0 && cooldown < 0) {
        cmd_tone(0, WAVE_TRIANGLE, 440);
        cmd_volume(0, 80);
        cooldown = 5;
    }
    if (cooldown >= 0) cooldown--;
    if (cooldown == 0) cmd_tone(0, WAVE_SILENT, 440);
}

void frameFinish(int32_t W, int32_t H) {
    static const char caption[] = "Bouncing Logo\nPress 'Q' to exit.";
    int32_t bounces = 0;
    for (int i = 0; i < kLogoCount; i++) bounces += update_ents(i, W, H);
    beep(bounces);
    cmd_color(0xFF, 0xFF, 0xFF, 0xFF);
    cmd_move(0, 0);
    cmd_text(caption, sizeof caption - 1);
}
