/*
 * Splits CSV text into records and fields in one pass. readCsv picks the separator from the first
 * line, then CsvReader moves a position and a line counter through the text: read collects
 * records, readRecord fields, and readQuoted takes over at an opening quote. Each step leaves the
 * position at the first character it did not use.
 */
#include "settings/spreadsheet_csv.h"

namespace {

bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// Moves past the line end at `pos` (CR LF counting as one) and counts it.
void passLineEnd(std::string_view text, std::size_t& pos, int& line) {
    // The caller must stand on a line end; text[pos] is read unchecked.
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
    ++pos;
    ++line;
}

class CsvReader {
  public:
    CsvReader(std::string_view text, char separator) : text_(text), separator_(separator) {}

    bool read(std::vector<CsvRecord>* records, CsvError* err) {
        while (pos_ < text_.size()) {
            // A blank line still makes a record, with one empty field. Records read before an
            // error stay in the list.
            CsvRecord record{.line = line_, .fields = {}};
            if (!readRecord(record, err)) return false;
            records->push_back(std::move(record));
        }
        return true;
    }

  private:
    bool readRecord(CsvRecord& record, CsvError* err) {
        for (;;) {
            CsvField field{.text = {}, .line = line_};
            // A quote opens a quoted field only as the field's first character; later ones, even
            // after a blank, are plain text.
            if (pos_ < text_.size() && text_[pos_] == '"') {
                if (!readQuoted(field, err)) return false;
            } else {
                while (pos_ < text_.size() && text_[pos_] != separator_ && !isLineEnd(text_[pos_]))
                    field.text += text_[pos_++];
            }
            record.fields.push_back(std::move(field));
            // Tested after the field is stored, so "a," gives two fields, the second empty.
            if (pos_ == text_.size()) return true;
            if (isLineEnd(text_[pos_])) {
                passLineEnd(text_, pos_, line_);
                return true;
            }
            ++pos_;  // the separator
        }
    }

    bool readQuoted(CsvField& field, CsvError* err) {
        ++pos_;
        for (;;) {
            if (pos_ == text_.size()) {
                *err = {field.line, "a field's opening quote has no closing quote"};
                return false;
            }
            const char c = text_[pos_];
            // The doubled quote must be tested before the single one, or it would close the field.
            if (c == '"' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
                field.text += '"';
                pos_ += 2;
            } else if (c == '"') {
                ++pos_;
                break;
            } else if (isLineEnd(c)) {
                field.text += '\n';
                passLineEnd(text_, pos_, line_);
            } else {
                field.text += c;
                ++pos_;
            }
        }
        if (pos_ < text_.size() && text_[pos_] != separator_ && !isLineEnd(text_[pos_])) {
            *err = {line_, "text after a field's closing quote (a quote inside a field is written \"\")"};
            return false;
        }
        return true;
    }

    std::string_view text_;
    char separator_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

}  // namespace

char csvSeparatorOf(std::string_view text) {
    int commas = 0, semicolons = 0;
    bool quoted = false;
    for (const char c : text) {
        // A doubled quote flips the state twice and so changes nothing.
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (isLineEnd(c)) break;
        if (c == ',') ++commas;
        if (c == ';') ++semicolons;
    }
    // A tie, such as a single column with neither sign, goes to the comma.
    return semicolons > commas ? ';' : ',';
}

bool readCsv(std::string_view text, CsvTable* out, CsvError* err) {
    out->separator = csvSeparatorOf(text);
    out->records.clear();
    return CsvReader(text, out->separator).read(&out->records, err);
}
