// A small X11 helper for the window tests:
//   xwindow close WINDOW      asks the window to close (WM_DELETE_WINDOW), as a
//                             window manager's close button does
//   xwindow grab WINDOW OUT   writes what the window shows as a binary PPM
//   xwindow fullscreen WINDOW on|off
//                             asks the window manager to put the window into
//                             full screen or back (_NET_WM_STATE), as its own
//                             menu or key would
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Returns 1 so that callers can write "return fail(...)"; main passes that value on as the exit
// status.
int fail(const std::string& message) {
  std::fprintf(stderr, "xwindow: %s\n", message.c_str());
  return 1;
}

int closeWindow(Display* d, Window w) {
  XEvent e;
  // Clears the whole union, so the data.l entries not set below go out as 0.
  std::memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  // 32 makes the receiver read the data as five longs, the l member filled here.
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window,
  // whatever events that client has selected.
  if (!XSendEvent(d, w, False, NoEventMask, &e)) return fail("cannot send the close request");
  // Sends the buffered request and waits until the server has processed it. Returning 0 means the
  // request went out, not that the window has closed.
  XSync(d, False);
  return 0;
}

// Unlike closeWindow, this sends to the root window, where the window manager listens; the window
// to change is named only inside the event. data.l[2] stays 0: there is no second state to change.
int setFullScreen(Display* d, Window w, bool on) {
  XEvent e;
  std::memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
  e.xclient.data.l[1] = long(XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False));
  e.xclient.data.l[3] = 1;  // from a normal application
  if (!XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
                  &e))
    return fail("cannot send the full-screen request");
  XSync(d, False);
  return 0;
}

// Counts the zero bits below the mask's lowest set bit: 0xFF0000 gives 16, 0xFF gives 0. The test
// for a zero mask keeps the loop from running forever.
int shiftOf(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

int grabWindow(Display* d, Window w, const char* out) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a)) return fail("no such window");
  // The size comes from the attributes just read, so the loops below stay inside the image. The
  // image is owned here and must be destroyed on each later path.
  XImage* img = XGetImage(d, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
  if (!img) return fail("cannot read the window's pixels");
  std::FILE* f = std::fopen(out, "wb");
  if (!f) {
    XDestroyImage(img);
    return fail(std::string("cannot write ") + out);
  }
  std::fprintf(f, "P6\n%d %d\n255\n", a.width, a.height);
  int rs = shiftOf(img->red_mask), gs = shiftOf(img->green_mask), bs = shiftOf(img->blue_mask);
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      unsigned long p = XGetPixel(img, x, y);
      // With masks 0xFF0000, 0xFF00 and 0xFF, pixel 0x336699 becomes the bytes 0x33, 0x66, 0x99.
      unsigned char rgb[3] = {static_cast<unsigned char>((p & img->red_mask) >> rs),
                              static_cast<unsigned char>((p & img->green_mask) >> gs),
                              static_cast<unsigned char>((p & img->blue_mask) >> bs)};
      std::fwrite(rgb, 1, 3, f);
    }
  }
  XDestroyImage(img);
  // Closing writes out what is still buffered, so a full disk may show only here.
  if (std::fclose(f) != 0) return fail(std::string("cannot write ") + out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* usage =
      "usage: xwindow close WINDOW | xwindow grab WINDOW OUT.ppm | xwindow fullscreen WINDOW "
      "on|off";
  if (argc < 3) return fail(usage);
  Display* d = XOpenDisplay(nullptr);
  if (!d) return fail("cannot open the display");
  char* end = nullptr;
  // Base 0 accepts decimal and 0x-prefixed hexadecimal ids.
  Window w = Window(std::strtoul(argv[2], &end, 0));
  int status;
  // Text after the number, as in "12z", leaves *end nonzero; text without digits gives 0, which is
  // refused too.
  if (!end || *end || w == 0)
    status = fail(std::string("bad window id ") + argv[2]);
  else if (std::strcmp(argv[1], "close") == 0 && argc == 3)
    status = closeWindow(d, w);
  else if (std::strcmp(argv[1], "grab") == 0 && argc == 4)
    status = grabWindow(d, w, argv[3]);
  else if (std::strcmp(argv[1], "fullscreen") == 0 && argc == 4 &&
           (std::strcmp(argv[3], "on") == 0 || std::strcmp(argv[3], "off") == 0))
    status = setFullScreen(d, w, std::strcmp(argv[3], "on") == 0);
  else
    status = fail(usage);
  // The branches set status instead of returning, so the display is closed on each of them.
  XCloseDisplay(d);
  return status;
}
