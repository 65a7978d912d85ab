/*
 * Moves catalogue rows between CSV bytes and an open store, and words the faults met on the way.
 * Import runs in two stages: the whole file is first converted to GBK, parsed and checked into a
 * CatalogueRows, and only then are those rows added inside one write scope, so a malformed file is
 * found before the store is touched. Export walks the store record by record and proves that each
 * text survives the conversion to UTF-8 before writing it. Faults travel as plain structures, and
 * the wording functions turn them into sentences afterwards.
 */
#include "CatalogueCsv.h"

#include "CatalogueHandle.h"
#include "Catalogues.h"
#include "CsvEncoding.h"
#include "CsvWriter.h"
#include "Text.h"

#include <optional>
#include <utility>

namespace exchange {

namespace {

// How often adding rows tells how far it got.
constexpr int progressEvery = 256;

std::string number(std::size_t n)
{
    return std::to_string(n);
}

// UTF-8 for a GBK text, or nothing when the text would not come back the same
// from it: bytes that are not GB18030 are replaced in the conversion.
std::optional<std::string> exportedText(std::string_view gbk)
{
    std::string utf8 = text::gbkToUtf8(gbk);
    // The prefix keeps a U+FEFF at the start from being taken for a byte order mark.
    const std::string back = text::utf8ToGbk("x" + utf8);
    // Drops the one-byte prefix again, so that exactly the bytes converted from the field are
    // compared with the original ones.
    if (std::string_view(back).substr(1) != gbk)
        return std::nullopt;
    return utf8;
}

CsvFault faultAt(CsvFault::Kind kind, int line)
{
    CsvFault fault;
    fault.kind = kind;
    fault.line = line;
    return fault;
}

ExportFault exportFault(ExportFault::Kind kind, int field = 0)
{
    ExportFault fault;
    fault.kind = kind;
    fault.field = field;
    return fault;
}

CsvFault syntaxFault(const CsvReader& reader)
{
    CsvFault fault = faultAt(CsvFault::Kind::Syntax, reader.recordLine());
    fault.syntax = reader.fault();
    return fault;
}

} // namespace

std::string toolWords(const CsvFault& fault)
{
    using Kind = CsvFault::Kind;
    switch (fault.kind) {
    case Kind::None:
        return {};
    case Kind::Encoding:
        return "bytes that are neither UTF-8 nor GBK";
    case Kind::Syntax:
        return CsvReader::words(fault.syntax);
    case Kind::NoHeader:
        return "no header row";
    case Kind::HeaderWidth:
        return "the header has " + number(fault.found) + " fields, catalogue " + fault.catalogue +
               " takes " + number(fault.expected);
    case Kind::RecordWidth:
        return "the record has " + number(fault.found) + " fields, the header " +
               number(fault.expected);
    // The field name is held in GBK while the sentence is UTF-8, so it is converted before the two
    // are joined.
    case Kind::TooLong:
        return "field " + number(fault.field) + " (" + text::gbkToUtf8(fault.fieldName) + ") is " +
               number(fault.found) + " bytes long in GBK, more than its maximum of " +
               number(fault.expected);
    case Kind::Unstorable:
        return "the record could not be stored";
    }
    return {};
}

std::string userWords(const CsvFault& fault)
{
    using Kind = CsvFault::Kind;
    switch (fault.kind) {
    case Kind::None:
        return {};
    case Kind::Encoding:
        return "有既不是UTF-8也不是GBK的字节";
    case Kind::Syntax:
        switch (fault.syntax) {
        case CsvReader::Fault::UnterminatedQuote:
            return "引号没有结束";
        case CsvReader::Fault::TextAfterQuote:
            return "结束的引号后面还有文字";
        case CsvReader::Fault::StrayQuote:
            return "不以引号开头的字段中有引号";
        case CsvReader::Fault::BareCarriageReturn:
            return "引号外有单独的回车符";
        // Leaves the inner switch for the general sentence below, so a syntax fault without a more
        // exact kind still gets words.
        case CsvReader::Fault::None:
            break;
        }
        return "CSV格式有误";
    case Kind::NoHeader:
        return "文件是空的，没有标题行";
    case Kind::HeaderWidth:
        return "标题行有" + number(fault.found) + "个字段，应有" + number(fault.expected) + "个";
    case Kind::RecordWidth:
        return "这一行有" + number(fault.found) + "个字段，标题行有" + number(fault.expected) +
               "个";
    case Kind::TooLong:
        return "第" + number(fault.field) + "个字段（" + text::gbkToUtf8(fault.fieldName) + "）有" +
               number(fault.found) + "字节，超过了最大长度" + number(fault.expected) + "字节";
    case Kind::Unstorable:
        return "这一条目无法写入";
    }
    return {};
}

// Checks run from the outside in: encoding, header, then each record's width before its lengths.
// The result is filled only as far as the checks got, so a caller must look at the returned fault
// before using the rows.
CsvFault readCatalogueCsv(std::string_view fileBytes, std::string_view alias, CatalogueRows& rows)
{
    rows = {};
    const GbkCsv csv = csvToGbk(fileBytes);
    if (!csv.ok)
        return faultAt(CsvFault::Kind::Encoding, csv.badLine);

    CsvReader reader(csv.text);
    std::vector<std::string> header;
    // next() answers false both at the end of the data and at malformed input; only error() tells
    // them apart. Without that test a broken header would be reported as an empty file.
    if (!reader.next(header))
        return reader.error().empty() ? faultAt(CsvFault::Kind::NoHeader, 1) : syntaxFault(reader);
    // An empty list of fields is the sign that the header doesn't suit the catalogue. The call
    // below without a header supplies the expected width for the message.
    rows.fields = catalogues::schemaFor(alias, header);
    if (rows.fields.empty()) {
        CsvFault fault = faultAt(CsvFault::Kind::HeaderWidth, reader.recordLine());
        fault.found = header.size();
        fault.expected = catalogues::schemaFor(alias).size();
        fault.catalogue = alias;
        return fault;
    }

    const std::vector<FieldDef>& fields = rows.fields;
    std::vector<std::string> values;
    while (reader.next(values)) {
        const int line = reader.recordLine();
        // Must come before the length check, which reads one value for each field by index. With 6
        // fields and a record of 5 values, the last access would run past the end.
        if (values.size() != fields.size()) {
            CsvFault fault = faultAt(CsvFault::Kind::RecordWidth, line);
            fault.found = values.size();
            fault.expected = fields.size();
            return fault;
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].fits(values[i]))
                continue;
            CsvFault fault = faultAt(CsvFault::Kind::TooLong, line);
            // Fields are counted from 1 in faults, so index 0 is reported as field 1.
            fault.field = static_cast<int>(i) + 1;
            fault.fieldName = fields[i].name;
            fault.found = text::byteLength(values[i]);
            fault.expected = static_cast<std::size_t>(fields[i].maxLength);
            return fault;
        }
        // The values are moved out, and next() clears the vector before filling it again. Both
        // lists grow together, so lines[i] always belongs to rows[i].
        rows.rows.push_back(std::move(values));
        rows.lines.push_back(line);
    }
    // The loop also ends at malformed input; without this test a file broken halfway would pass as
    // a shorter, complete one.
    if (!reader.error().empty())
        return syntaxFault(reader);
    return {};
}

// The separator keeps the border between the two parts: "ab" with "c" and "a" with "bc" would
// otherwise both give "abc".
std::string entryKey(std::string_view category, std::string_view name)
{
    // A GBK text has no zero byte: the pair can't be told apart otherwise.
    std::string key;
    key.reserve(category.size() + 1 + name.size());
    key.append(category).push_back('\0');
    key.append(name);
    return key;
}

Added addRows(const CatalogueRows& rows,
              const std::function<bool(const std::vector<std::string>&)>& append,
              EntryKeys* existing, const Progress& progress)
{
    Added result;
    for (std::size_t i = 0; i < rows.rows.size(); ++i) {
        // With 600 rows, progress is told 0, 256 and 512 here and 600 after the loop. The call for
        // 0 lets a caller stop before anything is added.
        if (progress && i % progressEvery == 0 && !progress(static_cast<int>(i))) {
            result.stopped = true;
            return result;
        }
        const std::vector<std::string>& row = rows.rows[i];
        // insert() looks up and records the key in one step, so a second row with the same pair
        // later in the file is skipped too. It reads the first two values, so each row needs at
        // least two when keys are given.
        if (existing && !existing->insert(entryKey(row[0], row[1])).second) {
            ++result.skipped;
            continue;
        }
        // The first refusal ends the adding. Rows handed over earlier are not taken back here;
        // that is left to the caller's transaction.
        if (!append(row)) {
            result.fault = faultAt(CsvFault::Kind::Unstorable, rows.lines[i]);
            return result;
        }
        ++result.added;
    }
    // The last report can still stop the work although each row has been handled; importRows()
    // then leaves without committing.
    if (progress && !progress(static_cast<int>(rows.rows.size())))
        result.stopped = true;
    return result;
}

Imported importRows(CatalogueHandle& store, const CatalogueRows& rows, Mode mode,
                    const Progress& progress)
{
    Imported result;
    // Opened before the first change. The returns for a failed zap and for a stop leave it
    // uncommitted, which is what keeps an abandoned import from taking effect.
    CatalogueHandle::WriteScope scope(store);
    // Stays empty when replacing, since the old records are going away. It is passed on all the
    // same, so repetitions within the file are skipped in both modes.
    EntryKeys existing;
    if (mode == Mode::Replace) {
        if (!store.zap()) {
            result.error = store.lastError();
            return result;
        }
    } else {
        // Only the first two fields are read, as the key needs no more. Returning true keeps the
        // scan going to the last record.
        store.scanFields(2, [&existing](int, const std::string_view* values) {
            existing.insert(entryKey(values[0], values[1]));
            return true;
        });
    }
    result.added = addRows(
        rows, [&store](const std::vector<std::string>& row) { return store.append(row); },
        &existing, progress);
    // A stop is not an error: the error text stays empty and the caller learns of it from the
    // stopped flag.
    if (result.added.stopped)
        return result;
    // Damage is asked about before committing, so a store found damaged is not committed. In the
    // next test a refused row likewise short-circuits past commit(), which runs only when the
    // adding went through.
    if (store.isDamaged())
        result.error = store.damage();
    else if (result.added.fault || !scope.commit())
        result.error = store.lastError();
    return result;
}

// Records are written as they are read, so a fault can leave a header and some rows already in the
// stream. The caller has to look at the result before keeping the output.
ExportFault writeCatalogueCsv(CatalogueHandle& store, std::ostream& out, int& count)
{
    count = 0;
    const std::vector<FieldDef> fields = store.fields();
    CsvWriter writer(out);
    std::vector<std::string> row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Names pass the same round-trip test as values, and they are tested first, so a bad name
        // is reported before anything is written.
        const auto name = exportedText(fields[i].name);
        if (!name)
            return exportFault(ExportFault::Kind::FieldName, static_cast<int>(i) + 1);
        row.push_back(*name);
    }
    writer.writeRecord(row);

    const int records = store.recordCount();
    // Records and fields are numbered from 1 in the store, while the vector of fields starts at 0;
    // hence the added 1 when a field is read.
    for (int recno = 1; recno <= records; ++recno) {
        store.goTo(recno);
        // A record marked deleted is on its way out of the catalogue.
        if (store.isDeleted())
            continue;
        row.clear();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const auto value = exportedText(store.readField(static_cast<int>(i) + 1));
            if (!value) {
                ExportFault fault =
                    exportFault(ExportFault::Kind::NotText, static_cast<int>(i) + 1);
                fault.fieldName = fields[i].name;
                // This is the position in the store, deleted records included, so it can be higher
                // than the row's place in the CSV.
                fault.record = recno;
                return fault;
            }
            row.push_back(*value);
        }
        writer.writeRecord(row);
        // Counts written records only: 10 records with 2 marked deleted give 8.
        ++count;
    }
    // A damaged part reads as empty: no CSV is written from it.
    if (store.isDamaged()) {
        ExportFault fault = exportFault(ExportFault::Kind::Damaged);
        fault.damage = store.damageProblem();
        return fault;
    }
    return {};
}

std::string userWords(const ExportFault& fault)
{
    switch (fault.kind) {
    case ExportFault::Kind::None:
        return {};
    case ExportFault::Kind::FieldName:
        return "第" + number(fault.field) + "个字段的名称不是GBK文字";
    case ExportFault::Kind::NotText:
        return "第" + number(fault.record) + "条记录的第" + number(fault.field) + "个字段（" +
               text::gbkToUtf8(fault.fieldName) + "）不是GBK文字，无法写成UTF-8";
    case ExportFault::Kind::Damaged:
        return "数据库已损坏：" + store::describe(fault.damage);
    }
    return {};
}

} // namespace exchange
