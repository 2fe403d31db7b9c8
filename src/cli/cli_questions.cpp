/*
 * Words the questions asked while patches are applied or a restore is made, and the answer to
 * them. CliQuestions prints both on one line, so neither text ends in a line break.
 */
#include "cli_questions.h"

#include "messages.h"
#include "text/text_utils.h"

namespace tessolan::cli {

std::string QuestionText(const ApplyQuestion& question) {
    // Built before the switch because two sentences need it: the one on identification bytes and
    // the one on a restore.
    const std::string offset = "0x" + HexDigits(static_cast<uint64_t>(question.Offset));
    switch (question.About) {
    case ApplyQuestion::Kind::UndoData:
        return Tr("The undo data of patch \"%1\" do not match the original. Install the patch?", {Out(question.Title)});
    case ApplyQuestion::Kind::IdentificationBytes:
        return Tr("Patch \"%1\" changes the bytes at offset %2 by which the program recognises the firmware. "
                  "Afterwards the firmware will not be recognised, and the program cannot remove the patch. Continue?",
                  {Out(question.Title), offset});
    case ApplyQuestion::Kind::Conflict:
        // In both texts %1 stands twice, and one argument fills both places.
        return question.OtherInstalled
                   ? Tr("Patch \"%1\" conflicts with the installed patch \"%2\": they change the same bytes "
                        "differently. Install patch \"%1\"?",
                        {Out(question.Title), Out(question.OtherTitle)})
                   : Tr("Patch \"%1\" conflicts with patch \"%2\": they change the same bytes differently. Install "
                        "patch \"%1\"?",
                        {Out(question.Title), Out(question.OtherTitle)});
    // A restore concerns no single patch, so its sentence after the switch names only the offset.
    // A kind without a case of its own would get that sentence too.
    case ApplyQuestion::Kind::RestoreIdentification: break;
    }
    return Tr("The restore changes the bytes at offset %1 by which the program recognises the firmware. Continue?",
              {offset});
}

std::string AnswerText(bool yes) {
    return yes ? Tr("Yes (--force)") : Tr("No (use --force to answer Yes)");
}

}  // namespace tessolan::cli
