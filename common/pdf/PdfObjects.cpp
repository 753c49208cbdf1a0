/*
 * Reads classic PDF files of the kind Qt's writer produces, and refuses anything else instead of
 * guessing. Document::read checks the closing startxref and %%EOF, parses the single
 * cross-reference table into object-number offsets, and checks the trailer. Objects are then
 * parsed on demand by parseObject through Parser, a cursor over the bytes that builds Value trees
 * of names, strings, numbers, references, arrays and dictionaries. streamData returns a stream's
 * bytes either raw or through a single FlateDecode filter, and inflate enforces size limits on the
 * decoded data. Incremental updates, encryption, cross-reference streams and nonzero generations
 * all give nullopt.
 */
#include "common/pdf/PdfObjects.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace pdf {

namespace {

// Nesting deeper than this is no file of Qt's writer, and would only cost stack.
constexpr int maximumDepth = 32;

bool isWhiteSpace(char c)
{
    // NUL counts as white space, so it separates tokens like a space.
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDelimiter(char c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/'
        || c == '%';
}

// Regular characters make up keywords, numbers and name bodies; white space and any delimiter end
// them.
bool isRegular(char c)
{
    return !isWhiteSpace(c) && !isDelimiter(c);
}

// -1 marks a non-hex character, which every caller rejects.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads values from a position of the file.
class Parser
{
public:
    // Only a pointer and size are kept, so the bytes must outlive the parser.
    Parser(const QByteArray& bytes, qsizetype position)
        : m_data(bytes.constData())
        , m_size(bytes.size())
        , m_position(position)
    {
    }

    qsizetype position() const { return m_position; }

    // A comment runs from '%' to the end of its line and is skipped like white space.
    void skipWhiteSpace()
    {
        while (m_position < m_size) {
            const char c = m_data[m_position];
            if (c == '%') {
                while (m_position < m_size && m_data[m_position] != '\n' && m_data[m_position] != '\r')
                    ++m_position;
            } else if (isWhiteSpace(c)) {
                ++m_position;
            } else {
                return;
            }
        }
    }

    // The next regular token (a keyword or number) after white space, without taking it.
    QByteArray peekToken()
    {
        // This does move the position past white space and comments, but never into the token. The
        // token is empty when a delimiter or the end comes next.
        skipWhiteSpace();
        qsizetype end = m_position;
        while (end < m_size && isRegular(m_data[end]))
            ++end;
        return QByteArray(m_data + m_position, end - m_position);
    }

    // Takes the keyword `word` when it comes next.
    bool keyword(const char* word)
    {
        // The whole token must equal word, so "endobjx" does not match "endobj".
        if (peekToken() != word)
            return false;
        m_position += qsizetype(qstrlen(word));
        return true;
    }

    // A non-negative integer written with digits only (object numbers, offsets, lengths).
    std::optional<qint64> unsignedInteger()
    {
        const QByteArray token = peekToken();
        // At most 18 digits, so toLongLong cannot overflow: 999999999999999999 is below 2^63 − 1,
        // about 9.22e18.
        if (token.isEmpty() || token.size() > 18)
            return std::nullopt;
        for (const char c : token)
            if (c < '0' || c > '9')
                return std::nullopt;
        m_position += token.size();
        return token.toLongLong();
    }

    std::optional<Value> value(int depth = 0)
    {
        // depth grows by one for each nested array or dictionary, so deeper input gives nullopt
        // instead of deeper recursion.
        if (depth > maximumDepth)
            return std::nullopt;
        skipWhiteSpace();
        if (m_position >= m_size)
            return std::nullopt;
        const char c = m_data[m_position];
        if (c == '/')
            return name();
        if (c == '(')
            return literalString();
        if (c == '[')
            return array(depth);
        if (c == '<') {
            if (m_position + 1 < m_size && m_data[m_position + 1] == '<')
                return dictionary(depth);
            return hexString();
        }
        // Delimiters that cannot start a value, such as ')', ']' or '{', fail here.
        if (!isRegular(c))
            return std::nullopt;
        const QByteArray token = peekToken();
        Value v;
        if (token == "true" || token == "false") {
            m_position += token.size();
            v.kind = Value::Boolean;
            // A boolean is kept in integer as 1 or 0.
            v.integer = token == "true";
            return v;
        }
        if (token == "null") {
            m_position += token.size();
            // null is returned as a default Value.
            return v;
        }
        return number();
    }

    // A dictionary whose "<<" is next; `start` and `end` get where it lies.
    std::optional<Value> dictionary(int depth, qsizetype* start = nullptr, qsizetype* end = nullptr)
    {
        skipWhiteSpace();
        if (start)
            *start = m_position;
        if (m_position + 1 >= m_size || m_data[m_position] != '<' || m_data[m_position + 1] != '<')
            return std::nullopt;
        m_position += 2;
        Value v;
        v.kind = Value::Dictionary;
        for (;;) {
            skipWhiteSpace();
            if (m_position + 1 < m_size && m_data[m_position] == '>' && m_data[m_position + 1] == '>') {
                m_position += 2;
                if (end)
                    *end = m_position;
                return v;
            }
            if (m_position >= m_size || m_data[m_position] != '/')
                return std::nullopt;
            std::optional<Value> key = name();
            if (!key)
                return std::nullopt;
            std::optional<Value> entry = value(depth + 1);
            if (!entry)
                return std::nullopt;
            v.keys.push_back(std::move(key->text));
            v.items.push_back(std::move(*entry));
        }
    }

private:
    // "#" must be followed by two hex digits, which give one byte: "/A#20B" reads as "A B". A bad
    // escape fails the whole name.
    std::optional<Value> name()
    {
        ++m_position; // the slash
        Value v;
        v.kind = Value::Name;
        while (m_position < m_size && isRegular(m_data[m_position])) {
            const char c = m_data[m_position++];
            if (c != '#') {
                v.text.append(c);
                continue;
            }
            const int high = m_position < m_size ? hexDigit(m_data[m_position]) : -1;
            const int low = m_position + 1 < m_size ? hexDigit(m_data[m_position + 1]) : -1;
            if (high < 0 || low < 0)
                return std::nullopt;
            v.text.append(char(high * 16 + low));
            m_position += 2;
        }
        return v;
    }

    // open starts at 1 for the parenthesis just taken. Balanced inner parentheses stay in the
    // text, and an unclosed string gives nullopt.
    std::optional<Value> literalString()
    {
        ++m_position; // the opening parenthesis
        Value v;
        v.kind = Value::String;
        int open = 1;
        while (m_position < m_size) {
            char c = m_data[m_position++];
            if (c == '(') {
                ++open;
            } else if (c == ')') {
                if (--open == 0)
                    return v;
            } else if (c == '\\') {
                if (m_position >= m_size)
                    return std::nullopt;
                c = m_data[m_position++];
                switch (c) {
                case 'n':
                    c = '\n';
                    break;
                case 'r':
                    c = '\r';
                    break;
                case 't':
                    c = '\t';
                    break;
                case 'b':
                    c = '\b';
                    break;
                case 'f':
                    c = '\f';
                    break;
                // A backslash before an end of line continues the string and adds nothing; CR LF
                // counts as one end of line.
                case '\r':
                    if (m_position < m_size && m_data[m_position] == '\n')
                        ++m_position;
                    continue;
                case '\n':
                    continue;
                default:
                    // Up to three octal digits: "\101" gives 'A' (65). Any other escaped
                    // character, such as "\(" or "\\", stands for itself.
                    if (c >= '0' && c <= '7') {
                        int code = c - '0';
                        for (int i = 0;
                             i < 2 && m_position < m_size && m_data[m_position] >= '0' && m_data[m_position] <= '7';
                             ++i)
                            code = code * 8 + (m_data[m_position++] - '0');
                        // Values past a byte keep their low eight bits: "\777" is 511, which gives
                        // 255.
                        c = char(code & 0xff);
                    }
                }
            }
            v.text.append(c);
        }
        return std::nullopt;
    }

    // White space inside is ignored; a trailing odd digit is padded with zero, so "<4>" gives the
    // byte 0x40.
    std::optional<Value> hexString()
    {
        ++m_position; // the "<"
        Value v;
        v.kind = Value::String;
        int pending = -1;
        while (m_position < m_size) {
            const char c = m_data[m_position++];
            if (c == '>') {
                if (pending >= 0)
                    v.text.append(char(pending * 16));
                return v;
            }
            if (isWhiteSpace(c))
                continue;
            const int digit = hexDigit(c);
            if (digit < 0)
                return std::nullopt;
            if (pending < 0) {
                pending = digit;
            } else {
                v.text.append(char(pending * 16 + digit));
                pending = -1;
            }
        }
        return std::nullopt;
    }

    std::optional<Value> array(int depth)
    {
        ++m_position; // the "["
        Value v;
        v.kind = Value::Array;
        for (;;) {
            skipWhiteSpace();
            if (m_position < m_size && m_data[m_position] == ']') {
                ++m_position;
                return v;
            }
            std::optional<Value> item = value(depth + 1);
            if (!item)
                return std::nullopt;
            v.items.push_back(std::move(*item));
        }
    }

    // A number, or a reference "number generation R".
    std::optional<Value> number()
    {
        const QByteArray token = peekToken();
        bool ok = false;
        Value v;
        const bool digitsOnly
            = !token.isEmpty() && std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digitsOnly && token.size() <= 18) {
            m_position += token.size();
            v.kind = Value::Integer;
            v.integer = token.toLongLong();
            const qsizetype after = m_position;
            if (const std::optional<qint64> generation = unsignedInteger(); generation && keyword("R")) {
                v.kind = Value::Reference;
                if (*generation != 0)
                    return std::nullopt; // Qt's writer never reuses an object number
                return v;
            }
            m_position = after;
            return v;
        }
        const qint64 integer = token.toLongLong(&ok);
        if (ok) {
            m_position += token.size();
            v.kind = Value::Integer;
            v.integer = integer;
            return v;
        }
        const double real = token.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        m_position += token.size();
        v.kind = Value::Real;
        v.real = real;
        return v;
    }

    const char* m_data;
    qsizetype m_size;
    qsizetype m_position;
};

} // namespace

// Linear search; with repeated keys the first one wins.
const Value* Value::find(const char* key) const
{
    if (kind != Dictionary)
        return nullptr;
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key)
            return &items[i];
    return nullptr;
}

std::optional<Document> Document::read(const QByteArray& bytes)
{
    if (!bytes.startsWith("%PDF-"))
        return std::nullopt;
    // "startxref", its offset and "%%EOF" close the file.
    const qsizetype tail = std::max<qsizetype>(0, bytes.size() - 1024);
    // The last "startxref" must lie in the final 1024 bytes; the 9 skipped below is the keyword's
    // length.
    const qsizetype startKeyword = bytes.lastIndexOf("startxref");
    if (startKeyword < 0 || startKeyword < tail)
        return std::nullopt;
    Parser end(bytes, startKeyword + 9);
    const std::optional<qint64> offset = end.unsignedInteger();
    qsizetype eof = end.position();
    while (eof < bytes.size() && isWhiteSpace(bytes[eof]))
        ++eof;
    // The table offset must lie before "startxref", and "%%EOF" must follow the offset after white
    // space only.
    if (!offset || *offset >= startKeyword || bytes.mid(eof, 5) != "%%EOF")
        return std::nullopt;

    Document document(bytes);
    document.m_crossReferenceOffset = *offset;
    Parser parser(bytes, qsizetype(*offset));
    if (!parser.keyword("xref"))
        return std::nullopt;
    // Each entry takes 20 bytes, so no table claims more entries than the file has room for.
    const qint64 room = bytes.size() / 20;
    while (!parser.keyword("trailer")) {
        const std::optional<qint64> first = parser.unsignedInteger();
        const std::optional<qint64> count = parser.unsignedInteger();
        if (!first || !count || *count > room || *first > room)
            return std::nullopt;
        for (qint64 i = 0; i < *count; ++i) {
            const std::optional<qint64> at = parser.unsignedInteger();
            const std::optional<qint64> generation = parser.unsignedInteger();
            const QByteArray kind = parser.peekToken();
            if (!at || !generation || (kind != "n" && kind != "f"))
                return std::nullopt;
            // Takes the "n" or "f" token already checked.
            parser.keyword(kind.constData());
            if (kind == "n") {
                // Only in-use entries are recorded: generation 0, an offset inside the file and no
                // number given twice. Free entries are read past and dropped.
                if (*generation != 0 || *at >= bytes.size() || document.m_offsets.contains(*first + i))
                    return std::nullopt;
                document.m_offsets.insert(*first + i, *at);
            }
        }
    }
    std::optional<Value> trailer = parser.dictionary(0, &document.m_trailerStart, &document.m_trailerEnd);
    if (!trailer || !parser.keyword("startxref"))
        return std::nullopt;
    // A trailer of an earlier update, an encrypted file or a cross-reference stream are not Qt's plain file.
    const Value* size = trailer->find("Size");
    const Value* root = trailer->find("Root");
    if (!size || size->kind != Value::Integer || !root || root->kind != Value::Reference || trailer->find("Prev")
        || trailer->find("Encrypt") || trailer->find("XRefStm"))
        return std::nullopt;
    // Every recorded number must be below Size.
    for (auto it = document.m_offsets.cbegin(); it != document.m_offsets.cend(); ++it)
        if (it.key() >= size->integer)
            return std::nullopt;
    document.m_trailer = std::move(*trailer);
    return document;
}

// The "N 0 obj" header must repeat the requested number, which confirms the table's offset.
std::optional<Object> Document::parseObject(qint64 number, bool allowStream) const
{
    const auto at = m_offsets.constFind(number);
    if (at == m_offsets.cend())
        return std::nullopt;
    Parser parser(m_bytes, qsizetype(*at));
    const std::optional<qint64> found = parser.unsignedInteger();
    const std::optional<qint64> generation = parser.unsignedInteger();
    if (found != number || generation != 0 || !parser.keyword("obj"))
        return std::nullopt;
    Object object;
    std::optional<Value> value = parser.value();
    if (!value)
        return std::nullopt;
    object.value = std::move(*value);
    // A non-stream object ends with "endobj" right after its value.
    if (parser.keyword("endobj"))
        return object;
    // allowStream is false when a Length reference is followed, so that lookup returns before
    // reaching another Length and the recursion is one level deep.
    if (!allowStream || object.value.kind != Value::Dictionary || !parser.keyword("stream"))
        return std::nullopt;
    // The data begins after the end of the "stream" line: CR LF or LF.
    qsizetype start = parser.position();
    // The data starts after CR LF or LF; a lone CR is refused.
    if (start < m_bytes.size() && m_bytes[start] == '\r')
        ++start;
    if (start >= m_bytes.size() || m_bytes[start] != '\n')
        return std::nullopt;
    ++start;
    const Value* length = object.value.find("Length");
    qint64 bytes = -1;
    if (length && length->kind == Value::Integer) {
        bytes = length->integer;
    } else if (length && length->kind == Value::Reference) {
        const std::optional<Object> held = parseObject(length->integer, false);
        if (held && held->value.kind == Value::Integer)
            bytes = held->value.integer;
    }
    // A negative, unresolved or too-large Length is refused; it must fit in the bytes after start.
    if (bytes < 0 || bytes > m_bytes.size() - start)
        return std::nullopt;
    Parser after(m_bytes, start + qsizetype(bytes));
    // "endstream" and "endobj" must follow the data directly, past white space, which checks
    // Length against the file.
    if (!after.keyword("endstream") || !after.keyword("endobj"))
        return std::nullopt;
    object.streamStart = start;
    object.streamLength = qsizetype(bytes);
    return object;
}

std::optional<Object> Document::object(qint64 number) const
{
    return parseObject(number, true);
}

std::optional<Object> Document::resolve(const Value& value) const
{
    if (value.kind != Value::Reference)
        return std::nullopt;
    return object(value.integer);
}

std::optional<QByteArray> Document::streamData(const Object& object, qsizetype limit, qsizetype exactSize) const
{
    // An exact size above the limit can never be met, so it is refused at once.
    if (!object.isStream() || exactSize > limit)
        return std::nullopt;
    const QByteArray raw = m_bytes.mid(object.streamStart, object.streamLength);
    const Value* filter = object.value.find("Filter");
    // A single-element filter array is handled like the bare name.
    if (filter && filter->kind == Value::Array && filter->items.size() == 1)
        filter = &filter->items.front();
    if (!filter) {
        // Unfiltered data is checked against the same limit and exact size as inflated data.
        if (raw.size() > limit || (exactSize >= 0 && raw.size() != exactSize))
            return std::nullopt;
        return raw;
    }
    // Only FlateDecode without DecodeParms is decoded.
    if (!filter->isName("FlateDecode") || object.value.find("DecodeParms"))
        return std::nullopt;
    return inflate(raw, limit, exactSize);
}

std::vector<qint64> Document::objectNumbers() const
{
    std::vector<qint64> numbers;
    numbers.reserve(size_t(m_offsets.size()));
    for (auto it = m_offsets.cbegin(); it != m_offsets.cend(); ++it)
        numbers.push_back(it.key());
    // Sorted so callers visit objects in ascending number, whatever order the map iterates in.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::optional<QByteArray> inflate(const QByteArray& data, qsizetype limit, qsizetype exactSize)
{
    // The input length must fit zlib's avail_in.
    if (exactSize > limit || qint64(data.size()) > qint64(std::numeric_limits<uInt>::max()))
        return std::nullopt;
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    QByteArray out;
    int result = Z_OK;
    // With an exact size, a single Z_FINISH call inflates into a buffer one byte larger. For
    // exactSize 1000 the buffer holds 1001 bytes, and filling it means the data is too long.
    if (exactSize >= 0) {
        // One byte more than the size tells data that ends there from longer data.
        out.resize(exactSize + 1);
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        result = ::inflate(&stream, Z_FINISH);
        // Trims the buffer to the bytes actually produced, before checking the size.
        out.resize(out.size() - qsizetype(stream.avail_out));
        inflateEnd(&stream);
        if (result != Z_STREAM_END || out.size() != exactSize)
            return std::nullopt;
        return out;
    }
    constexpr qsizetype chunk = 64 * 1024;
    // Each round inflates up to 64 KiB, capped so the total never passes limit + 1. For a limit of
    // 100000, the rounds take 65536 and then 34465 bytes.
    while (result == Z_OK && out.size() <= limit) {
        // One byte past the limit tells a stream that ends exactly there from a longer one.
        const qsizetype room = std::min(chunk, limit + 1 - out.size());
        const qsizetype before = out.size();
        out.resize(before + room);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        stream.avail_out = uInt(room);
        result = ::inflate(&stream, Z_NO_FLUSH);
        out.resize(before + room - qsizetype(stream.avail_out));
    }
    inflateEnd(&stream);
    // Truncated or corrupt input ends with some result other than Z_STREAM_END and is refused, as
    // is output past the limit.
    if (result != Z_STREAM_END || out.size() > limit)
        return std::nullopt;
    return out;
}

} // namespace pdf
