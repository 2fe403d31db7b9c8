/*
 * Sets up the state that the window and its controllers share.
 */
#include "window_parts.h"

#include <utility>

namespace tessolan {

// Members are initialised in the order they are declared: Held before Prompts, AppDir before
// Session, and Session before Patches, which refers into it.
WindowParts::WindowParts(TForm1& window, std::filesystem::path appDir, UserPrompts& prompts)
    : Window(window), AppDir(std::move(appDir)), Held(prompts), Prompts(Held),
      Session(SessionFolders::In(AppDir), FileHold::PerAction), Patches(Session.Patches()) {
    Session.SetInteractive(true);
}

}  // namespace tessolan
