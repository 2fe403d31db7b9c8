#pragma once

class QFileDialog;

namespace tessolan {

// Every file dialog of the window speaks Russian as the window does: its texts, sizes ("КБ") and
// dates follow the Russian locale, and the detail columns are as wide as what they show.
void MakeRussian(QFileDialog& dialog);

}  // namespace tessolan
