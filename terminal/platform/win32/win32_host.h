// What the Win32 host's files share: the window record, the window procedure, the
// framebuffer's GDI objects and the waveOut layer. Not seen by the core.
#pragma once
#include <windows.h>

// The terminal window and its presentation objects, created at start-up, kept for the run.
struct TerminalWindow {
    HWND window;
    HDC windowDC;         // the class has CS_OWNDC: one device context for the whole life
    int clientWidth;      // as last reported by WM_SIZE
    int clientHeight;
    HDC memoryDC;         // holds dibSection while a framebuffer exists
    HBITMAP dibSection;   // its bits are Frame.pixels
    HGDIOBJ previousBitmap;
};

extern TerminalWindow Window;

// Caption of every start-up error box.
constexpr const wchar_t* kErrorCaption = L"Quorvane I - Error";

// The message box of a failed start-up step: no owner, error icon; returns once dismissed.
void ShowErrorBox(const wchar_t* text);

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Replaces Frame by a blank DIB section of width x height selected into a new memory DC.
// A side below 1 changes nothing and returns 0. Returns -1 when the DC or the section
// cannot be made (the section failure also shows a message box); Frame then has no pixels.
int CreateFramebuffer(HDC dc, int width, int height);

// Selects the previous bitmap back, deletes the section and the memory DC; Frame has no pixels.
void ReleaseFramebuffer();

// WM_PAINT: the top-left width/scale x height/scale of Frame stretched over the client area.
void PresentFramebuffer();

// The waveOut device: 44100 Hz mono s16, kept fed with PsgMix by a thread of its own.
// OpenAudio returns 0 when the device plays, -1 when none could be opened or started.
int OpenAudio();
// Stops the feeder and the device; no PsgMix call runs after it returns.
void CloseAudio();
