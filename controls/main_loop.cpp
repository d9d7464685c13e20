// The main loop: a frame per pass, the mouse's turn and walk, then at most one
// key. Escape goes back to text mode and returns.
#include "controls/main_loop.h"

#include "render/palette.h"
#include "world/movement.h"

namespace torvel {

void runMainLoop(Pc& pc, WorldModel& world, const AngleTables& tables, Caster& caster,
                 int16_t& quality, FrameRateMeter& meter) {
  setDisplayMode(pc, DisplayMode::Graphics320x200);
  clearScreen(pc);
  // Entering the mode put the adapter's default colours back.
  loadPalette(pc, "grad.pal");
  // The motion made on the title screen neither turns nor walks the viewer.
  (void)readMouseMotion(pc);
  startTimerEvent(pc, 1, onSecondTickEvent, &meter);

  for (;;) {
    renderFrameWide(pc, world, tables, caster, quality);
    meter.framesThisSecond =
        static_cast<int32_t>(static_cast<uint32_t>(meter.framesThisSecond) + 1u);

    // Turn first, so that the mouse's walk goes along the new heading. Both
    // run every pass, also with zero motion.
    MouseMotion motion = readMouseMotion(pc);
    turnViewer(world, motion.horizontal);
    moveViewer(world, tables, motion.vertical);

    KeyCode key = readKeyNoWait(pc);
    if (key.isChar(kKeyEscape)) {
      setDisplayMode(pc, DisplayMode::Graphics640x200);
      setDisplayMode(pc, DisplayMode::Text80x25);
      return;
    }
    if (key.isExtended(kScanUp)) {
      moveViewer(world, tables, -3);
    } else if (key.isExtended(kScanDown)) {
      moveViewer(world, tables, 3);
    } else if (key.isExtended(kScanRight)) {
      turnViewer(world, 15);
    } else if (key.isExtended(kScanLeft)) {
      turnViewer(world, -15);
    } else if (key.isChar('1')) {
      quality = 0;
    } else if (key.isChar('2')) {
      quality = 1;
    } else if (key.isChar('3')) {
      quality = 2;
    }
  }
}

}  // namespace torvel
