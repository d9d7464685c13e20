// The live preview behind rvx view: the viewer's play, with no title and no
// prompt, in the window on a world that is rebuilt whenever its file is
// saved.
//
// The picture is the program's: the same main loop (runMainLoop), caster and
// movement, at the quality given, from the view given or the world's own
// viewer, in the colours given (played as the program plays its grad.pal).
// Between two passes of the loop the preview looks at the file (its
// modification time, size and identity, four times a second; a change is
// taken once the file has held still for one look): it builds it again and,
// when that works, shows the new world from the next frame on, at the same
// place while that place is inside the new world (preview_place.h), else at
// the new world's viewer, with a line saying so. A build that fails prints
// its messages and leaves the last good world on screen. The title names
// the viewer's sector, position and heading; F2 prints the view as a
// --view=X,Y,ANGLE,SECTOR line on standard output; Escape or closing the
// window ends the preview.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "world/world_model.h"

namespace torvel::preview {

// One build of the watched file: the bytes of its world file and, for a
// source, its sectors' names (sector n is sectorNames[n - 1]).
struct BuiltWorld {
  std::vector<uint8_t> file;
  std::vector<std::string> sectorNames;
};

// Builds the watched file as it is now. False, with the messages (one line
// each, without the "rvx: " they are printed after), when it does not build.
using Builder = std::function<bool(BuiltWorld& out, std::vector<std::string>& messages)>;

struct PreviewSettings {
  std::string path;       // the file watched
  std::string shownName;  // how the title and the messages name it
  Builder build;
  int16_t quality = 0;  // 0 (finest) to 2
  bool hasView = false;
  Viewer view;  // x, y, angle and sector, when hasView
  std::array<uint8_t, 768> palette = {};
  // Called once with the first world, before the window opens (rvx view
  // warns there about a view outside its sector); may be empty.
  std::function<void(const WorldModel& world, const std::vector<std::string>& sectorNames)> loaded;
};

// "rvx view NAME - hall (sector 2) at 120.5, 40.0 heading 512": the title
// for the viewer `v`, with the sector's name when `names` has one for it.
// Writes at most `size` bytes, allocating nothing.
void formatTitle(char* out, size_t size, const std::string& shownName,
                 const std::vector<std::string>& names, const Viewer& v);

// Builds the file, opens the window and plays until Escape or the window is
// closed; returns 0. Returns 1 with `messages` set when the first build
// fails, its world is refused by the viewer's loader, or there is no display
// (one line each, without "rvx: ").
int runPreview(const PreviewSettings& settings, std::vector<std::string>& messages);

}  // namespace torvel::preview
