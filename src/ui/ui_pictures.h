#pragma once

#include <QIcon>
#include <QPixmap>

namespace tessolan {

// The 16 x 16 pictures of the window, drawn here rather than loaded from files.
QPixmap BrowseButtonPicture();  // an open folder, on the browse button of the file-name field
QPixmap ResourcePackPicture();  // a small stack of sheets, marking resource-pack rows of the changes list

}  // namespace tessolan
