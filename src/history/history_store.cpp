#include "history/history_store.h"

#include "history/history_file.h"
#include "text/path_text.h"
#include "text/texts.h"

namespace tessolan {

namespace {

// The file opened and believed, or put aside (and then, with create, a new one made). Reading
// parses every record; a write needs only the tail.
struct OpenedHistory {
    std::optional<HistoryFile> File;
    ParsedHistory Parsed;
    HistoryTail Tail;
    HistoryRead Read;
};

OpenedHistory OpenHistory(const std::filesystem::path& firmwarePath, int64_t firmwareSize, bool create) {
    OpenedHistory opened;
    HistoryRead& read = opened.Read;
    read.Path = HistoryPathFor(firmwarePath);
    const uint64_t limit = HistorySizeLimit(firmwareSize);
    HistoryFile file = HistoryFile::Open(read.Path, firmwarePath, limit, create);
    const auto putAside = [&](Distrust why) {
        read.Found = HistoryRead::State::KeptAside;
        read.Why = why;
        read.KeptAs = KeepJournalAside(read.Path);
    };
    if (file.Found() == HistoryFile::State::Untrusted) {
        putAside(file.Why());
    } else if (file.Found() == HistoryFile::State::Trusted) {
        HistoryParse state = HistoryParse::Complete;
        if (create) {
            opened.Tail = ScanHistory(file.Bytes());
            state = opened.Tail.State;
        } else {
            opened.Parsed = ParseHistory(file.Bytes());
            state = opened.Parsed.State;
        }
        if (state == HistoryParse::Foreign) {
            file.Close();  // Windows renames no file held open
            putAside(Distrust::NotOurs);
        } else {
            if (read.Found == HistoryRead::State::None) read.Found = HistoryRead::State::Trusted;
            read.Records = std::move(opened.Parsed.Records);
            opened.File.emplace(std::move(file));
            return opened;
        }
    } else {
        return opened;
    }
    opened.Parsed = {};
    opened.Tail = {};
    // A history that could not be put aside is not written over.
    if (create && !read.KeptAs.empty()) {
        HistoryFile fresh = HistoryFile::Open(read.Path, firmwarePath, limit, true);
        if (fresh.Found() == HistoryFile::State::Trusted && fresh.Bytes().empty())
            opened.File.emplace(std::move(fresh));
    }
    return opened;
}

}  // namespace

HistoryRead ReadHistory(const std::filesystem::path& firmwarePath, int64_t firmwareSize) {
    return OpenHistory(firmwarePath, firmwareSize, false).Read;
}

HistoryRead AppendHistory(const std::filesystem::path& firmwarePath, int64_t firmwareSize, HistoryRecord record,
                          int64_t now) {
    OpenedHistory opened = OpenHistory(firmwarePath, firmwareSize, true);
    if (!opened.File)
        throw HistoryError("Cannot write the history: a file of its name is in the way", opened.Read.Path);
    const HistoryTail& tail = opened.Tail;
    record.Number = tail.LastNumber + 1;
    record.Time = now;
    // A new (or wholly torn) history starts with its header.
    const bool fresh = tail.Valid == 0;
    std::string bytes = fresh ? HistoryHeader() : std::string();
    bytes += SerializeRecord(record);
    opened.File->WriteAt(fresh ? 0 : tail.Valid, bytes);
    return opened.Read;
}

void PrepareHistory(const std::filesystem::path& firmwarePath) {
    HistoryFile::CreateIfMissing(HistoryPathFor(firmwarePath), firmwarePath);
}

bool CutHistoryRecord(const std::filesystem::path& firmwarePath, int64_t firmwareSize, uint64_t journalId) {
    const std::filesystem::path path = HistoryPathFor(firmwarePath);
    HistoryFile file = HistoryFile::Open(path, firmwarePath, HistorySizeLimit(firmwareSize), false);
    if (file.Found() != HistoryFile::State::Trusted) return false;
    const ParsedHistory parsed = ParseHistory(file.Bytes());
    if (parsed.State == HistoryParse::Foreign || parsed.Records.empty() || parsed.Records.back().JournalId != journalId)
        return false;
    file.WriteAt(parsed.LastStart, {});
    return true;
}

std::string HistoryKeptText(const HistoryRead& read) {
    if (!read.WorthTelling()) return {};
    std::string_view why = texts::kDistrustNotOurHistory;
    switch (read.Why) {
    case Distrust::Link: why = texts::kDistrustLink; break;
    case Distrust::NotAFile: why = texts::kDistrustNotAFile; break;
    case Distrust::OtherOwner: why = texts::kDistrustOtherOwner; break;
    case Distrust::OthersMayWrite: why = texts::kDistrustOthersMayWrite; break;
    case Distrust::TooLarge: why = texts::kDistrustTooLarge; break;
    case Distrust::None:
    case Distrust::OtherFile:
    case Distrust::NotOurs: break;
    }
    return std::string(texts::kHistoryKept) + std::string(why) + std::string(texts::kKeptForInspection) + "\n" +
           PathText(read.KeptAs.empty() ? read.Path : read.KeptAs);
}

HistoryError::HistoryError(const std::string& reason, const std::filesystem::path& file)
    : FileError(reason + ":\n" + PathText(file), PathText(file), reason) {}

}  // namespace tessolan
