/*
 * Shows preference entries as readable text and writes values given as text. For reading, Show
 * fetches the stored entry, looks its key up in the catalogue and lets ShowKnown decrypt or check
 * it according to the form found there; keys without a catalogue row are shown by trial. List
 * applies Show to each stored key and adds the entries the store itself could not read. Write goes
 * the opposite way: it settles the type, selects plain mode where the catalogue asks for it,
 * parses the text and calls the matching setter. All of them work on the instance that
 * CPlayerPrefs::Current() returns, so that must be set up beforehand.
 */
#include "progress/prefs_view.h"

#include <algorithm>
#include <cstdio>

#include "platform/prefs_store.h"
#include "progress/c_player_prefs.h"
#include "progress/number_text.h"
#include "progress/pref_catalogue.h"

namespace orbrail::PrefsView {
namespace {

using PrefCatalogue::Form;
using PrefCatalogue::Type;

// Expects an int, a float or a string; std::get would throw for anything else. Floats are printed
// by NumberText, which keeps the text short and exact: 0.1f shows as "0.1".
std::string ValueText(const PrefValue& value) {
    if (const int* i = std::get_if<int>(&value)) return std::to_string(*i);
    if (const float* f = std::get_if<float>(&value)) return NumberText::FromFloat(*f);
    return std::get<std::string>(value);
}

// The reason takes the place of the value, and `readable` is false so that callers can tell it
// from a real value that reads the same.
Shown Unreadable(std::string key, std::string form, std::string why) {
    return {std::move(key), std::move(form), "unreadable: " + why, false};
}

// Checks the entry against what the catalogue promises and reports a mismatch as an unreadable
// entry, not as an absent one. `key` is moved into the result, so it must not be used after a
// Shown has been made from it.
std::optional<Shown> ShowKnown(std::string key, const PrefCatalogue::Entry& entry,
                               const PrefValue& stored) {
    // The form names the value type only where the stored kind does not already say it.
    std::string form = PrefCatalogue::FormName(entry.form);
    if (entry.form == Form::Ciphered) form = form + " " + PrefCatalogue::TypeName(entry.type);
    switch (entry.form) {
        case Form::Ciphered: {
            std::string error;
            // Ciphered entries are read again by key through CPlayerPrefs; `stored` serves the
            // other forms only.
            auto text = CPlayerPrefs::Current().DecryptEntry(key, error);
            if (!text) return Unreadable(std::move(key), form, error);
            // The parse only validates here: the number is dropped and the decrypted text is shown
            // as it stands.
            if (entry.type == Type::Int && !NumberText::ToInt(*text)) {
                return Unreadable(std::move(key), form, "not a decimal integer");
            }
            if (entry.type == Type::Bool) {
                const auto number = NumberText::ToInt(*text);
                if (!number) return Unreadable(std::move(key), form, "not 0 or 1");
                *text = *number == 1 ? "true" : "false";
            }
            return Shown{std::move(key), form, std::move(*text)};
        }
        case Form::DoubleText: {
            const auto* text = std::get_if<std::string>(&stored);
            if (!text) return Unreadable(std::move(key), form, "not a text");
            if (!text->empty() && !NumberText::ToDouble(*text)) {
                return Unreadable(std::move(key), form, "not a number");
            }
            return Shown{std::move(key), form, text->empty() ? "0" : *text};
        }
        case Form::PlainInt:
            // The kind is tested first because ValueText would print any kind, and a string under
            // an integer key would then look valid.
            if (!std::holds_alternative<int>(stored)) {
                return Unreadable(std::move(key), form,
                                  std::string("a ") + KindName(KindOf(stored)) + " entry");
            }
            return Shown{std::move(key), form, ValueText(stored)};
        case Form::PlainString:
            if (!std::holds_alternative<std::string>(stored)) {
                return Unreadable(std::move(key), form,
                                  std::string("a ") + KindName(KindOf(stored)) + " entry");
            }
            return Shown{std::move(key), form, ValueText(stored)};
    }
    return std::nullopt;
}

// The text in double quotes.
std::string Quote(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(1, '"').append(text).append(1, '"');
    return quoted;
}

// Accepts exactly these four spellings, in lower case and without surrounding spaces. `value` is
// left alone when the result is false.
bool ParseBool(std::string_view text, bool& value) {
    if (text == "true" || text == "1") return value = true, true;
    if (text == "false" || text == "0") return value = false, true;
    return false;
}

// Maps a type a tool may write to the catalogue's types, so that Write can compare the two.
Type CatalogueType(WriteType type) {
    switch (type) {
        case WriteType::Int:
            return Type::Int;
        case WriteType::Bool:
            return Type::Bool;
        case WriteType::String:
            return Type::String;
        case WriteType::Float:
            return Type::String;  // floats are kept as ciphered text
        case WriteType::Double:
            return Type::Double;
    }
    return Type::String;
}

// An entry the store could not read at all, in the form of its catalogue entry when the game
// knows the key.
Shown UnreadableStored(const PrefsStore::UnreadableEntry& entry) {
    // Stays "stored" for a key the catalogue does not know.
    std::string form = "stored";
    if (const auto* known = PrefCatalogue::Find(entry.key)) {
        form = PrefCatalogue::FormName(known->form);
        if (known->form == Form::Ciphered) form = form + " " + PrefCatalogue::TypeName(known->type);
    }
    return Unreadable(entry.key, std::move(form), entry.reason);
}

}  // namespace

std::optional<Shown> Show(std::string_view key) {
    const auto stored = CPlayerPrefs::Current().Store().Get(key);
    if (!stored) {
        // Get returned nothing, which may mean absent or unreadable; the store's list of
        // unreadable entries tells the two apart.
        for (const auto& entry : CPlayerPrefs::Current().Store().Unreadable())
            if (entry.key == key) return UnreadableStored(entry);
        return std::nullopt;
    }
    if (const auto* entry = PrefCatalogue::Find(key))
        return ShowKnown(std::string(key), *entry, *stored);
    // For an unknown key the only evidence is whether its text deciphers. When it does not, the
    // error is dropped and the raw text is shown as a plain string; ints and floats go straight to
    // the plain form.
    if (std::holds_alternative<std::string>(*stored)) {
        std::string error;
        if (auto text = CPlayerPrefs::Current().DecryptEntry(key, error)) {
            return Shown{std::string(key), "ciphered", std::move(*text)};
        }
    }
    return Shown{std::string(key), std::string("plain ") + KindName(KindOf(*stored)),
                 ValueText(*stored)};
}

std::vector<Shown> List() {
    std::vector<Shown> shown;
    for (const std::string& key : CPlayerPrefs::Current().Store().Keys()) {
        if (auto entry = Show(key)) shown.push_back(std::move(*entry));
    }
    for (const auto& entry : CPlayerPrefs::Current().Store().Unreadable())
        shown.push_back(UnreadableStored(entry));
    // Needed because the unreadable entries were appended after the others. The order is by byte
    // value, so "GDEV_ID" comes before "coins".
    std::sort(shown.begin(), shown.end(),
              [](const Shown& a, const Shown& b) { return a.key < b.key; });
    return shown;
}

std::optional<WriteType> ParseWriteType(std::string_view name) {
    if (name == "int") return WriteType::Int;
    if (name == "bool") return WriteType::Bool;
    if (name == "string") return WriteType::String;
    if (name == "float") return WriteType::Float;
    if (name == "double") return WriteType::Double;
    return std::nullopt;
}

// Every check on type and value returns its message before a setter is called, so a refused value
// leaves the stored entry as it was.
std::string Write(std::string_view key, std::string_view value, std::optional<WriteType> type) {
    const std::string name(key);
    const PrefCatalogue::Entry* entry = PrefCatalogue::Find(key);
    if (!type) {
        // Without a type the catalogue is the only source for one, so an unknown key cannot be
        // written this way.
        if (!entry) return Quote(name) + " is not a key the game knows; give its --type";
        switch (entry->type) {
            case Type::Int:
                type = WriteType::Int;
                break;
            case Type::Bool:
                type = WriteType::Bool;
                break;
            case Type::String:
                type = WriteType::String;
                break;
            case Type::Double:
                type = WriteType::Double;
                break;
        }
    } else if (entry && CatalogueType(*type) != entry->type) {
        // An explicit type may confirm the catalogue's type but not override it: "coins" is an Int
        // there, so writing it as a string is refused.
        return Quote(name) + " holds a " + PrefCatalogue::TypeName(entry->type) +
               " in the game; a different type would make it unreadable";
    }
    const bool plain = entry && (entry->form == Form::PlainInt || entry->form == Form::PlainString);
    // Declared out here, and not inside the if, so that the scope object lives until the function
    // returns and covers the setter call below. Unknown keys and double texts do not create it and
    // are written in whatever mode is current.
    std::optional<PlainPrefsScope> plainMode;
    if (plain) plainMode.emplace();

    bool written = false;
    switch (*type) {
        case WriteType::Int: {
            const auto number = NumberText::ToInt(value);
            if (!number) return Quote(value) + " is not a 32-bit integer";
            written = CPlayerPrefs::Current().SetInt(key, *number);
            break;
        }
        case WriteType::Bool: {
            bool flag = false;
            if (!ParseBool(value, flag)) return Quote(value) + " is not true or false";
            written = CPlayerPrefs::Current().SetBool(key, flag);
            break;
        }
        case WriteType::String:
            written = CPlayerPrefs::Current().SetString(key, value);
            break;
        case WriteType::Float: {
            const auto number = NumberText::ToFloat(value);
            if (!number) return Quote(value) + " is not a number";
            written = CPlayerPrefs::Current().SetFloat(key, *number);
            break;
        }
        case WriteType::Double: {
            const auto number = NumberText::ToDouble(value);
            if (!number) return Quote(value) + " is not a number";
            written = CPlayerPrefs::Current().SetDouble(key, *number);
            break;
        }
    }
    return written ? std::string() : "the store refused to write " + Quote(name);
}

std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the `< 0x20` test
        // below; the cast keeps UTF-8 text unescaped.
        const auto u = static_cast<unsigned char>(c);
        // Doubling the backslash keeps the output unambiguous: a real line feed becomes \n, while
        // a backslash followed by the letter n becomes \\n.
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7f) {
            // The escape takes four characters and a terminator, such as \x1f, so eight bytes are
            // enough.
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02x", u);
            out += buffer;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace orbrail::PrefsView
