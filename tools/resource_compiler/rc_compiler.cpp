// The script reader: a tokenizer with #include and #define, the dialog and menu statements,
// and the template layouts they are written in.
#include "resource_compiler/rc_compiler.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "resource_compiler/style_names.h"

namespace resource_compiler {

namespace {

constexpr u32 kWsChild = 0x40000000, kWsVisible = 0x10000000, kWsTabStop = 0x00010000, kWsGroup = 0x00020000;
constexpr u32 kWsBorder = 0x00800000, kWsCaption = 0x00C00000, kDsSetFont = 0x40;
constexpr i32 kMaxIncludeDepth = 8;

enum class TokenKind { End, Name, Number, Text, Punct };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;
  u32 number = 0;
  std::string file;
  i32 line = 0;
};

struct Failure {
  std::string message;
};

// Turns script files into tokens, following includes and skipping comments and the
// preprocessor lines it does not need; #define lines go to the table.
class Lexer {
 public:
  explicit Lexer(std::map<std::string, u32>* defines) : defines_(defines) {}

  bool AddFile(const std::string& text, const std::string& file, i32 depth, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    i32 number = 0;
    bool inComment = false;
    while (std::getline(lines, line)) {
      ++number;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      size_t at = 0;
      while (at < line.size() && std::isspace(u8(line[at]))) ++at;
      if (!inComment && at < line.size() && line[at] == '#') {
        if (!Directive(line.substr(at + 1), file, number, depth, error)) return false;
        continue;
      }
      if (!Scan(line, file, number, &inComment, error)) return false;
    }
    return true;
  }

  std::vector<Token> tokens;

 private:
  bool Directive(const std::string& rest, const std::string& file, i32 line, i32 depth, std::string* error) {
    std::istringstream words(rest);
    std::string word;
    words >> word;
    if (word == "include") {
      std::string name;
      words >> name;
      if (name.size() < 2 || (name.front() != '"' && name.front() != '<')) return Fail(file, line, "bad #include", error);
      name = name.substr(1, name.size() - 2);
      if (depth >= kMaxIncludeDepth) return Fail(file, line, "#include nested too deeply", error);
      const size_t slash = file.find_last_of('/');
      const std::string path = slash == std::string::npos ? name : file.substr(0, slash + 1) + name;
      std::ifstream in(path, std::ios::binary);
      if (!in) return Fail(file, line, "cannot open " + path, error);
      std::stringstream content;
      content << in.rdbuf();
      return AddFile(content.str(), path, depth + 1, error);
    }
    if (word == "define") {
      std::string name, value;
      words >> name >> value;
      if (name.empty()) return Fail(file, line, "bad #define", error);
      u32 number = 0;
      if (!value.empty() && !ParseNumber(value, &number)) {
        auto found = defines_->find(value);
        if (found == defines_->end()) return Fail(file, line, "#define of an unknown value " + value, error);
        number = found->second;
      }
      (*defines_)[name] = number;
      return true;
    }
    // Conditionals and pragmas of generated headers carry nothing the templates need.
    return true;
  }

  static bool ParseNumber(const std::string& text, u32* value) {
    if (text.empty() || !std::isdigit(u8(text[0]))) return false;
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text.c_str(), &end, 0);
    while (*end == 'L' || *end == 'l' || *end == 'U' || *end == 'u') ++end;
    if (*end != 0) return false;
    *value = u32(parsed);
    return true;
  }

  static bool Fail(const std::string& file, i32 line, const std::string& what, std::string* error) {
    *error = file + ":" + std::to_string(line) + ": " + what;
    return false;
  }

  bool Scan(const std::string& line, const std::string& file, i32 number, bool* inComment, std::string* error) {
    size_t i = 0;
    while (i < line.size()) {
      if (*inComment) {
        const size_t end = line.find("*/", i);
        if (end == std::string::npos) return true;
        *inComment = false;
        i = end + 2;
        continue;
      }
      const char c = line[i];
      if (std::isspace(u8(c))) {
        ++i;
      } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
        return true;
      } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '*') {
        *inComment = true;
        i += 2;
      } else if (c == '"') {
        std::string text;
        ++i;
        bool closed = false;
        while (i < line.size()) {
          if (line[i] == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            text += '"';
            i += 2;
          } else if (line[i] == '"') {
            closed = true;
            ++i;
            break;
          } else if (line[i] == '\\' && i + 1 < line.size()) {
            const char e = line[i + 1];
            text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            i += 2;
          } else {
            text += line[i++];
          }
        }
        if (!closed) return Fail(file, number, "unterminated text", error);
        tokens.push_back({TokenKind::Text, text, 0, file, number});
      } else if (std::isdigit(u8(c)) || (c == '-' && i + 1 < line.size() && std::isdigit(u8(line[i + 1])))) {
        size_t end = i + 1;
        while (end < line.size() && std::isalnum(u8(line[end]))) ++end;
        const bool negative = c == '-';
        u32 value = 0;
        if (!ParseNumber(line.substr(negative ? i + 1 : i, end - i - (negative ? 1 : 0)), &value)) {
          return Fail(file, number, "bad number " + line.substr(i, end - i), error);
        }
        tokens.push_back({TokenKind::Number, line.substr(i, end - i), negative ? 0u - value : value, file, number});
        i = end;
      } else if (std::isalpha(u8(c)) || c == '_') {
        size_t end = i + 1;
        while (end < line.size() && (std::isalnum(u8(line[end])) || line[end] == '_')) ++end;
        tokens.push_back({TokenKind::Name, line.substr(i, end - i), 0, file, number});
        i = end;
      } else if (c == ',' || c == '|' || c == '(' || c == ')' || c == '{' || c == '}' || c == '+') {
        tokens.push_back({TokenKind::Punct, std::string(1, c), 0, file, number});
        ++i;
      } else {
        return Fail(file, number, std::string("unexpected character '") + c + "'", error);
      }
    }
    return true;
  }

  std::map<std::string, u32>* defines_;
};

// Layout helpers.
void Put16(std::vector<u8>& out, u32 value) {
  out.push_back(u8(value));
  out.push_back(u8(value >> 8));
}
void Put32(std::vector<u8>& out, u32 value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}
void Align4(std::vector<u8>& out) {
  while (out.size() % 4 != 0) out.push_back(0);
}

// UTF-8 text as NUL-terminated UTF-16.
void PutText(std::vector<u8>& out, const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    u32 c = u8(text[i]);
    i32 extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra > 0) c &= 0x3F >> extra;
    ++i;
    for (; extra > 0 && i < text.size(); --extra, ++i) c = (c << 6) | (u8(text[i]) & 0x3F);
    if (c >= 0x10000) {
      c -= 0x10000;
      Put16(out, 0xD800 | (c >> 10));
      Put16(out, 0xDC00 | (c & 0x3FF));
    } else {
      Put16(out, c);
    }
  }
  Put16(out, 0);
}

struct Item {
  u32 style = 0, exStyle = 0, helpId = 0;
  i32 x = 0, y = 0, cx = 0, cy = 0;
  u32 id = 0;
  bool classAtom = true;
  u32 atom = 0;
  std::string className;
  bool titleOrdinal = false;
  u32 ordinal = 0;
  std::string title;
};

struct Statement {
  const char* keyword;
  u32 atom;            // 0: the class is written in the statement (CONTROL)
  u32 defaultStyle;    // besides WS_CHILD | WS_VISIBLE
  bool hasText;
};

constexpr Statement kStatements[] = {
    {"LTEXT", 0x82, 0x0 | kWsGroup, true},           {"RTEXT", 0x82, 0x2 | kWsGroup, true},
    {"CTEXT", 0x82, 0x1 | kWsGroup, true},           {"PUSHBUTTON", 0x80, 0x0 | kWsTabStop, true},
    {"DEFPUSHBUTTON", 0x80, 0x1 | kWsTabStop, true}, {"CHECKBOX", 0x80, 0x2 | kWsTabStop, true},
    {"AUTOCHECKBOX", 0x80, 0x3 | kWsTabStop, true},  {"RADIOBUTTON", 0x80, 0x4, true},
    {"AUTORADIOBUTTON", 0x80, 0x9, true},            {"GROUPBOX", 0x80, 0x7, true},
    {"EDITTEXT", 0x81, kWsBorder | kWsTabStop, false}, {"LISTBOX", 0x83, 0x1 | kWsBorder, false},
    {"COMBOBOX", 0x85, 0x0, false},                  {"SCROLLBAR", 0x84, 0x0, false},
    {"ICON", 0x82, 0x3, true},
};

class Parser {
 public:
  Parser(const std::vector<Token>& tokens, const std::map<std::string, u32>& defines)
      : tokens_(tokens), defines_(defines) {}

  bool Run(std::vector<CompiledResource>* out, std::string* error) {
    while (Peek().kind != TokenKind::End) {
      CompiledResource resource;
      const Token name = Next();
      if (name.kind != TokenKind::Name && name.kind != TokenKind::Number) return Fail(name, "a resource name", error);
      if (name.kind == TokenKind::Number) {
        resource.numbered = true;
        resource.id = name.number;
      } else if (auto found = defines_.find(name.text); found != defines_.end()) {
        resource.numbered = true;
        resource.id = found->second;
      }
      resource.name = name.text;
      const Token kind = Next();
      bool ok = false;
      if (kind.text == "DIALOG" || kind.text == "DIALOGEX") {
        resource.type = kResourceDialog;
        ok = Dialog(kind.text == "DIALOGEX", &resource.bytes, error);
      } else if (kind.text == "MENU" || kind.text == "MENUEX") {
        resource.type = kResourceMenu;
        Put16(resource.bytes, 0);
        Put16(resource.bytes, 0);
        ok = MenuBlock(&resource.bytes, error);
      } else {
        return Fail(kind, "DIALOG, DIALOGEX or MENU", error);
      }
      if (!ok) return false;
      out->push_back(std::move(resource));
    }
    return true;
  }

 private:
  const Token& Peek() const {
    static const Token end;
    return at_ < tokens_.size() ? tokens_[at_] : (tokens_.empty() ? end : EndAfter());
  }
  const Token& EndAfter() const {
    static Token end;
    end = Token{TokenKind::End, "end of file", 0, tokens_.back().file, tokens_.back().line};
    return end;
  }
  Token Next() {
    Token token = Peek();
    if (at_ < tokens_.size()) ++at_;
    return token;
  }
  bool Is(const char* text) const { return Peek().kind != TokenKind::Text && Peek().text == text; }
  bool Accept(const char* text) {
    if (!Is(text)) return false;
    ++at_;
    return true;
  }
  static bool Fail(const Token& token, const std::string& expected, std::string* error) {
    *error = token.file + ":" + std::to_string(token.line) + ": expected " + expected + ", found '" +
             (token.kind == TokenKind::End ? std::string("end of file") : token.text) + "'";
    return false;
  }
  bool Expect(const char* text, std::string* error) { return Accept(text) || Fail(Peek(), std::string("'") + text + "'", error); }
  bool Block(bool open, std::string* error) {
    if (open) return Accept("BEGIN") || Accept("{") || Fail(Peek(), "BEGIN", error);
    return Accept("END") || Accept("}") || Fail(Peek(), "END", error);
  }
  bool AtBlockEnd() const { return Is("END") || Is("}"); }

  // value = term { ('|' | '+') term }, term = [NOT] (number | name | '(' value ')').
  bool Value(u32* set, u32* cleared, std::string* error) {
    *set = 0;
    *cleared = 0;
    do {
      const bool negate = Accept("NOT");
      u32 term = 0;
      if (!Term(&term, error)) return false;
      if (negate) *cleared |= term;
      else *set |= term;
    } while (Accept("|") || Accept("+"));
    return true;
  }
  bool Term(u32* value, std::string* error) {
    const Token token = Next();
    if (token.kind == TokenKind::Number) {
      *value = token.number;
      return true;
    }
    if (token.kind == TokenKind::Punct && token.text == "(") {
      u32 set = 0, cleared = 0;
      if (!Value(&set, &cleared, error)) return false;
      *value = set & ~cleared;
      return Expect(")", error);
    }
    if (token.kind == TokenKind::Name) {
      if (auto found = defines_.find(token.text); found != defines_.end()) {
        *value = found->second;
        return true;
      }
      if (LookUpStyleName(token.text, value)) return true;
      *error = token.file + ":" + std::to_string(token.line) + ": unknown name " + token.text;
      return false;
    }
    return Fail(token, "a number or a name", error);
  }
  bool Number(i32* value, std::string* error) {
    u32 set = 0, cleared = 0;
    if (!Value(&set, &cleared, error)) return false;
    *value = i32(set & ~cleared);
    return true;
  }
  bool Text(std::string* text, std::string* error) {
    const Token token = Next();
    if (token.kind != TokenKind::Text) return Fail(token, "a text in quotes", error);
    *text = token.text;
    return true;
  }
  bool Rect(Item* item, std::string* error) {
    return Number(&item->x, error) && Expect(",", error) && Number(&item->y, error) && Expect(",", error) &&
           Number(&item->cx, error) && Expect(",", error) && Number(&item->cy, error);
  }

  bool Dialog(bool extended, std::vector<u8>* out, std::string* error) {
    Item header;
    if (!Rect(&header, error)) return false;
    if (extended && Accept(",")) {
      i32 help = 0;
      if (!Number(&help, error)) return false;
      header.helpId = u32(help);
    }
    bool styled = false, font = false;
    std::string caption, face;
    i32 pointSize = 0, weight = 0, italic = 0, charset = 1;
    u32 style = 0, exStyle = 0;
    while (!Is("BEGIN") && !Is("{") && Peek().kind != TokenKind::End) {
      const Token option = Next();
      u32 set = 0, cleared = 0;
      if (option.text == "STYLE") {
        if (!Value(&set, &cleared, error)) return false;
        style = set & ~cleared;
        styled = true;
      } else if (option.text == "EXSTYLE") {
        if (!Value(&set, &cleared, error)) return false;
        exStyle = set & ~cleared;
      } else if (option.text == "CAPTION") {
        if (!Text(&caption, error)) return false;
      } else if (option.text == "FONT") {
        font = true;
        if (!Number(&pointSize, error) || !Expect(",", error) || !Text(&face, error)) return false;
        if (extended && Accept(",")) {
          if (!Number(&weight, error) || !Expect(",", error) || !Number(&italic, error)) return false;
          if (Accept(",") && !Number(&charset, error)) return false;
        }
      } else {
        return Fail(option, "STYLE, EXSTYLE, CAPTION, FONT or BEGIN", error);
      }
    }
    // As resource scripts do: a dialog without STYLE is a bordered pop-up with a system menu;
    // a caption brings the caption style, a font the font flag.
    if (!styled) style = 0x80880000;
    if (!caption.empty()) style |= kWsCaption;
    if (font) style |= kDsSetFont;
    std::vector<Item> items;
    if (!Block(true, error)) return false;
    while (!AtBlockEnd()) {
      if (Peek().kind == TokenKind::End) return Fail(Peek(), "END", error);
      Item item;
      if (!Control(extended, &item, error)) return false;
      items.push_back(item);
    }
    if (!Block(false, error)) return false;
    if (items.size() > 0xFFFF) return Fail(Peek(), "fewer items", error);

    if (extended) {
      Put16(*out, 1);
      Put16(*out, 0xFFFF);
      Put32(*out, header.helpId);
      Put32(*out, exStyle);
      Put32(*out, style);
    } else {
      Put32(*out, style);
      Put32(*out, exStyle);
    }
    Put16(*out, u32(items.size()));
    for (i32 v : {header.x, header.y, header.cx, header.cy}) Put16(*out, u32(v) & 0xFFFF);
    Put16(*out, 0);  // no menu
    Put16(*out, 0);  // no window class
    PutText(*out, caption);
    if (font) {
      Put16(*out, u32(pointSize));
      if (extended) {
        Put16(*out, u32(weight));
        out->push_back(u8(italic));
        out->push_back(u8(charset));
      }
      PutText(*out, face);
    }
    for (const Item& item : items) {
      Align4(*out);
      if (extended) {
        Put32(*out, item.helpId);
        Put32(*out, item.exStyle);
        Put32(*out, item.style);
      } else {
        Put32(*out, item.style);
        Put32(*out, item.exStyle);
      }
      for (i32 v : {item.x, item.y, item.cx, item.cy}) Put16(*out, u32(v) & 0xFFFF);
      if (extended) Put32(*out, item.id);
      else Put16(*out, item.id & 0xFFFF);
      if (item.classAtom) {
        Put16(*out, 0xFFFF);
        Put16(*out, item.atom);
      } else {
        PutText(*out, item.className);
      }
      if (item.titleOrdinal) {
        Put16(*out, 0xFFFF);
        Put16(*out, item.ordinal);
      } else {
        PutText(*out, item.title);
      }
      Put16(*out, 0);  // no creation data
    }
    return true;
  }

  // The predefined classes are written as atoms, any other as its name.
  static void SetClass(Item* item, const std::string& name) {
    static const char* const kAtoms[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
    std::string upper;
    for (char c : name) upper += char(std::toupper(u8(c)));
    for (u32 i = 0; i < 6; ++i) {
      if (upper == kAtoms[i]) {
        item->classAtom = true;
        item->atom = 0x80 + i;
        return;
      }
    }
    item->classAtom = false;
    item->className = name;
  }

  bool OptionalStyles(bool extended, Item* item, u32 defaults, std::string* error) {
    u32 set = 0, cleared = 0;
    if (Accept(",")) {
      if (!Value(&set, &cleared, error)) return false;
      if (Accept(",")) {
        u32 exSet = 0, exCleared = 0;
        if (!Value(&exSet, &exCleared, error)) return false;
        item->exStyle = exSet & ~exCleared;
        if (extended && Accept(",")) {
          i32 help = 0;
          if (!Number(&help, error)) return false;
          item->helpId = u32(help);
        }
      }
    }
    item->style = (defaults | set) & ~cleared;
    return true;
  }

  bool Control(bool extended, Item* item, std::string* error) {
    const Token keyword = Next();
    i32 id = 0;
    if (keyword.text == "CONTROL") {
      u32 set = 0, cleared = 0, exSet = 0, exCleared = 0;
      std::string className;
      if (!TitleOrOrdinal(item, error) || !Expect(",", error) || !Number(&id, error) || !Expect(",", error)) return false;
      const Token cls = Next();
      if (cls.kind != TokenKind::Text && cls.kind != TokenKind::Name) return Fail(cls, "a class name", error);
      SetClass(item, cls.text);
      if (!Expect(",", error) || !Value(&set, &cleared, error) || !Expect(",", error) || !Rect(item, error)) return false;
      if (Accept(",")) {
        if (!Value(&exSet, &exCleared, error)) return false;
        if (extended && Accept(",")) {
          i32 help = 0;
          if (!Number(&help, error)) return false;
          item->helpId = u32(help);
        }
      }
      item->style = ((kWsChild | kWsVisible) | set) & ~cleared;
      item->exStyle = exSet & ~exCleared;
      item->id = u32(id);
      return true;
    }
    for (const Statement& statement : kStatements) {
      if (keyword.text != statement.keyword) continue;
      item->classAtom = true;
      item->atom = statement.atom;
      if (statement.hasText) {
        if (!TitleOrOrdinal(item, error) || !Expect(",", error)) return false;
      }
      if (!Number(&id, error) || !Expect(",", error) || !Rect(item, error)) return false;
      item->id = u32(id);
      return OptionalStyles(extended, item, kWsChild | kWsVisible | statement.defaultStyle, error);
    }
    return Fail(keyword, "a control statement or END", error);
  }

  bool TitleOrOrdinal(Item* item, std::string* error) {
    if (Peek().kind == TokenKind::Text) return Text(&item->title, error);
    i32 ordinal = 0;
    if (!Number(&ordinal, error)) return false;
    item->titleOrdinal = true;
    item->ordinal = u32(ordinal) & 0xFFFF;
    return true;
  }

  bool MenuBlock(std::vector<u8>* out, std::string* error) {
    if (!Block(true, error)) return false;
    size_t lastFlags = 0;
    bool any = false;
    while (!AtBlockEnd()) {
      const Token keyword = Next();
      lastFlags = out->size();
      any = true;
      if (keyword.text == "POPUP") {
        std::string text;
        if (!Text(&text, error)) return false;
        Put16(*out, 0x10);
        PutText(*out, text);
        if (!MenuBlock(out, error)) return false;
      } else if (keyword.text == "MENUITEM") {
        if (Accept("SEPARATOR")) {
          Put16(*out, 0);
          Put16(*out, 0);
          PutText(*out, "");
          continue;
        }
        std::string text;
        i32 id = 0;
        if (!Text(&text, error) || !Expect(",", error) || !Number(&id, error)) return false;
        // Options follow as one value or a list: CHECKED, GRAYED, MENUBARBREAK ...
        u32 flags = 0;
        while (Accept(",")) {
          u32 set = 0, cleared = 0;
          if (!Value(&set, &cleared, error)) return false;
          flags |= set & ~cleared;
        }
        Put16(*out, flags & 0xFF6F);
        Put16(*out, u32(id));
        PutText(*out, text);
      } else {
        return Fail(keyword, "POPUP, MENUITEM or END", error);
      }
    }
    if (any) (*out)[lastFlags] |= 0x80;
    return Block(false, error);
  }

  const std::vector<Token>& tokens_;
  const std::map<std::string, u32>& defines_;
  size_t at_ = 0;
};

}  // namespace

CompileResult CompileResourceText(const std::string& text, const std::string& fileName) {
  CompileResult result;
  std::map<std::string, u32> defines;
  Lexer lexer(&defines);
  if (!lexer.AddFile(text, fileName, 0, &result.error)) return result;
  Parser parser(lexer.tokens, defines);
  if (!parser.Run(&result.resources, &result.error)) {
    result.resources.clear();
    return result;
  }
  result.ok = true;
  return result;
}

CompileResult CompileResourceFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    CompileResult result;
    result.error = path + ": cannot open";
    return result;
  }
  std::stringstream content;
  content << in.rdbuf();
  return CompileResourceText(content.str(), path);
}

std::string WriteResourceSource(const std::vector<CompiledResource>& resources, const std::string& function) {
  std::ostringstream out;
  out << "// Made by the resource compiler from a resource script; do not edit.\n"
      << "#include \"ui/resource_table.h\"\n\nnamespace {\n\n";
  for (size_t i = 0; i < resources.size(); ++i) {
    out << "const u8 kBytes" << i << "[] = {";
    const std::vector<u8>& bytes = resources[i].bytes;
    for (size_t b = 0; b < bytes.size(); ++b) out << (b % 16 == 0 ? "\n    " : " ") << u32(bytes[b]) << ",";
    out << "\n};\n\n";
  }
  out << "const CResourceEntry kEntries[] = {\n";
  for (size_t i = 0; i < resources.size(); ++i) {
    const CompiledResource& r = resources[i];
    out << "    {" << r.type << ", " << (r.numbered ? "true" : "false") << ", " << r.id << "u, \"" << r.name
        << "\", kBytes" << i << ", sizeof kBytes" << i << "},\n";
  }
  if (resources.empty()) out << "    {0, false, 0u, \"\", nullptr, 0},\n";
  out << "};\n\n}  // namespace\n\nvoid " << function << "() { RegisterResources(kEntries, "
      << (resources.empty() ? 0 : resources.size()) << "); }\n";
  return out.str();
}

}  // namespace resource_compiler
