#pragma once

class QCoreApplication;

namespace tessolan {

// Loads Qt's own Russian texts (standard buttons, the file chooser) from Qt's translations folder
// and installs them in app. False, with nothing installed, when they are not there: the program
// then shows Qt's English texts and works as before.
bool InstallQtTranslation(QCoreApplication& app);

}  // namespace tessolan
