#pragma once

#include <string_view>

// The program's own Russian texts, in Windows-1251 like every text the core handles.
namespace tessolan::texts {

// "Да"
inline constexpr std::string_view kYes = "\xC4\xE0";  // Name of a check option's on value
// "Нет"
inline constexpr std::string_view kNo = "\xCD\xE5\xF2";  // Name of a check option's off value
// "Опции патча"
inline constexpr std::string_view kOptionsNodeText = "\xCE\xEF\xF6\xE8\xE8 \xEF\xE0\xF2\xF7\xE0";  // Text of the options node under a patch
// "Устаревшие патчи"
inline constexpr std::string_view kObsoleteNodeText = "\xD3\xF1\xF2\xE0\xF0\xE5\xE2\xF8\xE8\xE5 \xEF\xE0\xF2\xF7\xE8";  // Text of the obsolete branch node
// "Установлен"
inline constexpr std::string_view kInstalledText = "\xD3\xF1\xF2\xE0\xED\xEE\xE2\xEB\xE5\xED";  // State label: installed
// "Не установлен"
inline constexpr std::string_view kNotInstalledText = "\xCD\xE5 \xF3\xF1\xF2\xE0\xED\xEE\xE2\xEB\xE5\xED";  // State label: not installed
// ", отменить"
inline constexpr std::string_view kRemoveSuffix = ", \xEE\xF2\xEC\xE5\xED\xE8\xF2\xFC";  // State label suffix while a removal is pending
// ", применить"
inline constexpr std::string_view kApplySuffix = ", \xEF\xF0\xE8\xEC\xE5\xED\xE8\xF2\xFC";  // State label suffix while an installation is pending
// "Данные отмены патча ""
inline constexpr std::string_view kUndoMismatchBefore = "\xC4\xE0\xED\xED\xFB\xE5 \xEE\xF2\xEC\xE5\xED\xFB \xEF\xE0\xF2\xF7\xE0 \x22";  // Undo-data question, before the title
// "" не совпадают с оригиналом!\r\nПродолжить установку патча?"
inline constexpr std::string_view kUndoMismatchAfter = "\x22 \xED\xE5 \xF1\xEE\xE2\xEF\xE0\xE4\xE0\xFE\xF2 \xF1 \xEE\xF0\xE8\xE3\xE8\xED\xE0\xEB\xEE\xEC!\x0D\x0A\xCF\xF0\xEE\xE4\xEE\xEB\xE6\xE8\xF2\xFC \xF3\xF1\xF2\xE0\xED\xEE\xE2\xEA\xF3 \xEF\xE0\xF2\xF7\xE0?";  // Undo-data question, after the title
// "Возникла проблема при попытке применить/отменить патч ""
inline constexpr std::string_view kWriteFailedBefore = "\xC2\xEE\xE7\xED\xE8\xEA\xEB\xE0 \xEF\xF0\xEE\xE1\xEB\xE5\xEC\xE0 \xEF\xF0\xE8 \xEF\xEE\xEF\xFB\xF2\xEA\xE5 \xEF\xF0\xE8\xEC\xE5\xED\xE8\xF2\xFC/\xEE\xF2\xEC\xE5\xED\xE8\xF2\xFC \xEF\xE0\xF2\xF7 \x22";  // Failed-patch report, before the title
// ""!"
inline constexpr std::string_view kWriteFailedAfter = "\x22!";  // Failed-patch report, after the title
// "Данная версия прошивки не поддерживается."
inline constexpr std::string_view kUnsupportedFirmware = "\xC4\xE0\xED\xED\xE0\xFF \xE2\xE5\xF0\xF1\xE8\xFF \xEF\xF0\xEE\xF8\xE8\xE2\xEA\xE8 \xED\xE5 \xEF\xEE\xE4\xE4\xE5\xF0\xE6\xE8\xE2\xE0\xE5\xF2\xF1\xFF.";  // Warning for a firmware that no definition recognises

}  // namespace tessolan::texts
