#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <variant>

#include "session/firmware_session.h"

class QWidget;

namespace tessolan {

// What the patch-set buttons show: the file chooser, why a file cannot be used, the question before
// a set is applied and the report of what it left out.

// The set file to write (save, offering suggested) or to read; empty when the chooser was cancelled.
QString ChooseSetFile(QWidget* parent, bool save, const QString& suggested);
// The name offered for a set saved from firmwarePath at version: "FIRMWARE-VERSION.json", beside
// the firmware, with characters no file name may hold replaced by "_".
QString SuggestedSetName(const QString& firmwarePath, const std::string& version);
// The error box when the set could not be saved to file (code: the system's); the file there
// before, if any, is as it was.
QString SaveSetFailureText(const QString& file, int code);
// The set in file, else the error box's text saying why it cannot be used.
std::variant<PatchSet, QString> ReadSetForWindow(const QString& file);
// One line for each problem of an entry: "id (title): problem".
QStringList SetProblems(const SetPlan& plan);
// Said when the set was saved on another firmware version than version; else empty.
QString OtherFirmwareLine(const SetPlan& plan, const std::string& version);
// The error box when nothing of the set can be installed, with the problems found.
QString NothingToInstallText(const QStringList& problems);
// Said when every patch of the set is installed with its values already, with the problems found.
QString AlreadyInPlaceText(const QStringList& problems);
// The question before applying (counting the patches it changes), after the other-firmware line when there is one.
QString ApplySetQuestion(const SetPlan& plan, const QString& otherFirmware);
// The entries that were to be installed and are not, one line each.
QStringList NotInstalledEntries(const SetPlan& plan, const SetResult& result);
// The closing report; empty when there is nothing to say.
QString SetReport(const QString& otherFirmware, const QStringList& skipped);

}  // namespace tessolan
