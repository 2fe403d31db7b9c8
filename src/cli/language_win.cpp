/*
 * Maps the primary language of the Windows interface to Russian or English.
 */
#include <windows.h>

#include "messages.h"

namespace tessolan::cli {

Language LanguageOfUser() {
    return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_RUSSIAN ? Language::Russian : Language::English;
}

}  // namespace tessolan::cli
