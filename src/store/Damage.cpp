/*
 * Decides whether a rollback journal belongs to the file beside it, puts a Problem into words and
 * passes damage on to one handler shared by the whole process. Database::openFile() asks about the
 * journal before it opens the file, because SQLite's first read would already play the journal
 * back. Later damage goes through Database::damaged(), which words it with describe() and hands it
 * to reportDamage().
 */
#include "Damage.h"

#include "FieldDef.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace store {

namespace {

// SQLite stores its header numbers high byte first: 00 00 40 00 gives 16384. The first byte is
// cast before the shift, since 0x80 or more moved up 24 bits would not fit a signed int.
std::uint32_t bigEndian(const unsigned char* bytes)
{
    return (static_cast<std::uint32_t>(bytes[0]) << 24) | (bytes[1] << 16) | (bytes[2] << 8) |
           bytes[3];
}

std::string kindName(long long kind)
{
    return kind == static_cast<long long>(FieldKind::Memo) ? "备注" : "文本";
}

DamageHandler& handler()
{
    static DamageHandler installed;
    return installed;
}

} // namespace

// A journal keeps the first page as it was before the unfinished change, and a
// change moves the file's change counter on by one: a saved first page of
// another format, or whose counter is neither the file's nor one less, comes
// from another file.
Journal journalBeside(const std::string& path)
{
    std::ifstream journal(path + "-journal", std::ios::binary);
    unsigned char header[28] = {};
    if (!journal.read(reinterpret_cast<char*>(header), sizeof header))
        return Journal::None;
    // Without its mark SQLite plays nothing back.
    static const unsigned char mark[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    if (std::memcmp(header, mark, sizeof mark) != 0)
        return Journal::None;
    const std::uint32_t records = bigEndian(header + 8);
    const std::uint32_t sectorSize = bigEndian(header + 20);
    const std::uint32_t pageSize = bigEndian(header + 24);
    // The records start one sector in, so a sector can't be smaller than the header read here. The
    // page limits also bound the buffer below; a header outside them proves nothing, hence
    // Pending.
    if (sectorSize < sizeof header || pageSize < 512 || pageSize > 65536)
        return Journal::Pending;
    std::ifstream file(path, std::ios::binary);
    unsigned char current[100] = {};
    if (!file.read(reinterpret_cast<char*>(current), sizeof current))
        return Journal::Pending;
    // Page records: number, page, checksum. All-ones means "to the end".
    std::vector<char> record(4 + pageSize + 4);
    journal.seekg(sectorSize);
    // With an all-ones count only a failed or short read ends the loop; a count of 0 skips it and
    // gives Pending.
    for (std::uint32_t i = 0;
         (records == 0xFFFFFFFF || i < records) &&
         journal.read(record.data(), static_cast<std::streamsize>(record.size()));
         ++i) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(record.data());
        // Only page 1 carries the file header that can be compared.
        if (bigEndian(bytes) != 1)
            continue;
        const unsigned char* saved = bytes + 4;
        const std::uint32_t before = bigEndian(saved + 24);
        const std::uint32_t now = bigEndian(current + 24);
        // With a saved counter of 7, a file at 7 or 8 is Pending, and one at 6 or 9 is Stale.
        const bool stale =
            std::memcmp(saved, current, 24) != 0 || (now != before && now != before + 1);
        return stale ? Journal::Stale : Journal::Pending;
    }
    return Journal::Pending;
}

std::string describe(const Problem& problem)
{
    const std::string record = std::to_string(problem.record);
    const std::string field = std::to_string(problem.field);
    const std::string detail = problem.detail.empty() ? "" : "（" + problem.detail + "）";
    // There is no default case: a fault without a case of its own ends in the empty text below.
    switch (problem.fault) {
    case Fault::None:
        return {};
    case Fault::BadName:
        return "名称不是简单的文件名";
    case Fault::Missing:
        return "文件不存在";
    case Fault::CannotOpen:
        return "无法打开文件" + detail;
    case Fault::InUse:
        return "文件正被另一个程序使用";
    case Fault::Foreign:
        return "不是完好的Vandrel数据库" + detail;
    case Fault::StaleJournal:
        return "旁边的日志文件不属于此文件，未做任何改动";
    case Fault::Numbering:
        return "记录编号不是 1 至 " + record;
    case Fault::Order:
        return "记录的次序已损坏";
    case Fault::CannotUpgrade:
        return "无法把旧版本的文件转换为新格式" + detail;
    case Fault::Gap:
        return "第 " + record + " 条记录无法读出（不在记录次序所示的位置）";
    case Fault::Unreadable:
        // Record 0 means that no single record is known, so the wording leaves the number out.
        return (problem.record > 0 ? "第 " + record + " 条记录无法读出" : "记录无法读出") + detail;
    case Fault::NotText:
        return "第 " + record + " 条记录的第 " + field + " 个字段不是文本";
    case Fault::Unrecoverable:
        return "未完成的修改无法撤销，数据库已关闭";
    case Fault::FieldCount:
        return "字段表有 " + std::to_string(problem.found) + " 个字段，应有 " +
               std::to_string(problem.expected) + " 个";
    case Fault::FieldKind:
        return "第 " + field + " 个字段是" + kindName(problem.found) + "字段，应为" +
               kindName(problem.expected) + "字段";
    case Fault::FieldLength:
        return "第 " + field + " 个字段的长度是 " + std::to_string(problem.found) +
               " 个字节，应为 " + std::to_string(problem.expected) + " 个字节";
    case Fault::FieldName:
        return "第 " + field + " 个字段的名称不是有效的文本";
    }
    return {};
}

void setDamageHandler(DamageHandler installed)
{
    handler() = std::move(installed);
}

void reportDamage(const std::string& alias, const std::string& message)
{
    // Runs on the caller's thread, inside the store's call. An empty handler drops the message,
    // but Database has already noted the damage by then.
    if (handler())
        handler()(alias, message);
}

} // namespace store
