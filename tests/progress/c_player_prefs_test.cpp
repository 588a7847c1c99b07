/*
 * Checks typed preferences that are enciphered into a string store, along with the number parsing
 * and salt settings they rest on. Most tests write through CPlayerPrefs::Current() and inspect the
 * raw entry in the fixture's store, or plant a raw entry there and read it back through the
 * preferences. The salts, the store and the cipher switch are state of that shared object, so a
 * change to one affects the calls after it in the test. Changes reach the store's committed copy
 * only through Save.
 */
#include "progress/c_player_prefs.h"

#include <cmath>
#include <limits>

#include "platform/crypto.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "progress/number_text.h"
#include "support/prefs_test.h"

namespace orbrail {
namespace {

using CPlayerPrefsTest = PrefsTest;

TEST_F(CPlayerPrefsTest, AbsentKeysGiveTheCallersDefault) {
    EXPECT_EQ(CPlayerPrefs::Current().GetInt("coins", 10), 10);
    EXPECT_EQ(CPlayerPrefs::Current().GetInt("coins"), 0);
    EXPECT_TRUE(CPlayerPrefs::Current().GetBool("music_enabled", true));
    EXPECT_EQ(CPlayerPrefs::Current().GetString("s", "dflt"), "dflt");
    EXPECT_EQ(CPlayerPrefs::Current().GetFloat("f", 2.5f), 2.5f);
    EXPECT_EQ(CPlayerPrefs::Current().GetLong("l", -7), -7);
    EXPECT_EQ(CPlayerPrefs::Current().GetDouble("d", 1.25), 1.25);
    EXPECT_EQ(store->Size(), 0u);  // reading writes nothing
}

TEST_F(CPlayerPrefsTest, ValuesAreStoredCipheredAndReadBack) {
    CPlayerPrefs::Current().SetInt("coins", -42);
    // Holds a two-byte and a four-byte UTF-8 sequence. The second needs a surrogate pair in
    // UTF-16, the form in which text is enciphered.
    CPlayerPrefs::Current().SetString("name", "Zo\xC3\xAB \xF0\x9F\x98\x80");
    // An entry that holds an empty text is still present, so the read below gives "" and not the
    // caller's "x".
    CPlayerPrefs::Current().SetString("empty", "");
    CPlayerPrefs::Current().SetFloat("f", 0.1f);
    // The lowest value has no positive counterpart in 64 bits, so a parser that reads the digits
    // first and negates them afterwards would overflow.
    CPlayerPrefs::Current().SetLong("l", std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(CPlayerPrefs::Current().GetInt("coins"), -42);
    EXPECT_EQ(CPlayerPrefs::Current().GetString("name"), "Zo\xC3\xAB \xF0\x9F\x98\x80");
    EXPECT_EQ(CPlayerPrefs::Current().GetString("empty", "x"), "");
    EXPECT_EQ(CPlayerPrefs::Current().GetFloat("f"), 0.1f);
    EXPECT_EQ(CPlayerPrefs::Current().GetLong("l"), std::numeric_limits<std::int64_t>::min());

    // The entry is a string of Base64 ciphertext, not the value's text.
    const auto stored = store->GetString("coins");
    ASSERT_TRUE(stored);
    // Base64 may contain digits by chance, but the ciphertext is fixed by key, salts and value, so
    // this check gives the same result on each run.
    EXPECT_EQ(stored->find("42"), std::string::npos);
    const auto bytes = Crypto::Base64Decode(*stored);
    ASSERT_TRUE(bytes);
    // AES works in 16-byte blocks. "-42" is 6 bytes in UTF-16 and fills one padded block, stored
    // as 24 Base64 characters.
    EXPECT_EQ(bytes->size() % 16, 0u);
}

TEST_F(CPlayerPrefsTest, CiphertextIsStablePerKeyAndDiffersBetweenKeys) {
    CPlayerPrefs::Current().SetInt("a", 5);
    const auto first = store->GetString("a");
    // The value in between makes sure that the text is computed again and is not simply left over
    // from the first write.
    CPlayerPrefs::Current().SetInt("a", 6);
    CPlayerPrefs::Current().SetInt("a", 5);
    EXPECT_EQ(store->GetString("a"), first);
    CPlayerPrefs::Current().SetInt("b", 5);
    EXPECT_NE(store->GetString("b"), first);

    // Other salts give other texts, and entries written under the old ones read as default.
    PrefsSecrets other = PrefsSecrets::Defaults();
    // The salt is part of the password, so a new one changes both the AES key and the IV. Entries
    // written before can then no longer be read.
    other.salt += 1;
    CPlayerPrefs::Current().SetSecrets(other);
    EXPECT_EQ(CPlayerPrefs::Current().GetInt("a", -1), -1);
    CPlayerPrefs::Current().SetInt("a", 5);
    EXPECT_NE(store->GetString("a"), first);
}

TEST_F(CPlayerPrefsTest, KnownAnswerOfTheStoredForm) {
    // Recomputes the stored text from the primitives: password = MD5 hex of key + salt,
    // 48 PBKDF2 bytes = AES key and IV, plaintext = UTF-16LE of the decimal text.
    const std::string password =
        CPlayerPrefs::hashSum("coins" + std::to_string(PrefsSecrets::Defaults().salt));
    const auto& salt = PrefsSecrets::Defaults().derivationSalt;
    const auto derived = Crypto::Pbkdf2HmacSha1(Crypto::AsBytes(password), salt, 1000, 48);
    // The 48 derived bytes split into a 32-byte AES-256 key and a 16-byte IV. The 1000 rounds, the
    // split and the text encoding are all part of the save format: changing one makes existing
    // saves read as defaults.
    const auto cipher =
        Crypto::Aes256CbcEncrypt(std::span(derived).first(32), std::span(derived).subspan(32),
                                 Crypto::Utf8ToUtf16Le("1234"));
    CPlayerPrefs::Current().SetInt("coins", 1234);
    EXPECT_EQ(store->GetString("coins"), Crypto::Base64Encode(cipher));
    // The well-known MD5 of "abc". Its second byte is 01, so this also shows that each byte is
    // written as two digits, in lower case.
    EXPECT_EQ(CPlayerPrefs::hashSum("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(CPlayerPrefs::hashSum("").size(), 32u);
}

TEST_F(CPlayerPrefsTest, BoolsReadTrueOnlyForOne) {
    CPlayerPrefs::Current().SetBool("t", true);
    CPlayerPrefs::Current().SetBool("f", false);
    CPlayerPrefs::Current().SetInt("two", 2);
    EXPECT_TRUE(CPlayerPrefs::Current().GetBool("t", false));
    EXPECT_FALSE(CPlayerPrefs::Current().GetBool("f", true));
    // A readable value other than 1 is false even when the default is true. The default is for
    // absent or unreadable entries.
    EXPECT_FALSE(CPlayerPrefs::Current().GetBool("two", true));
    EXPECT_EQ(CPlayerPrefs::Current().GetInt("t"), 1);
}

TEST_F(CPlayerPrefsTest, DoublesRoundTripAsPlainText) {
    for (double v :
         {0.0, -0.0, 0.1, 1.0 / 3.0, -1e-300, 1.7976931348623157e308, 1800000000.1234567,
          std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::infinity()}) {
        CPlayerPrefs::Current().SetDouble("d", v);
        // 99.0 is not among the values tried, so a failed read cannot pass for a good one.
        const double back = CPlayerPrefs::Current().GetDouble("d", 99.0);
        EXPECT_EQ(back, v);
        // -0.0 == 0.0 holds, so only the sign bit tells whether the minus was kept.
        EXPECT_EQ(std::signbit(back), std::signbit(v));
    }
    CPlayerPrefs::Current().SetDouble("d", 0.5);
    EXPECT_EQ(store->GetString("d"), "0.5");  // never ciphered
    CPlayerPrefs::Current().SetDouble("nan", std::nan(""));
    EXPECT_TRUE(std::isnan(CPlayerPrefs::Current().GetDouble("nan")));

    store->SetString("empty", "");
    EXPECT_EQ(CPlayerPrefs::Current().GetDouble("empty", 5.0), 0.0);
    EXPECT_EQ(CPlayerPrefs::StringToDouble(""), 0.0);
}

// An empty value means that the text is refused. Commas are skipped in the whole part after a
// first digit, wherever they stand, so "12,5" is 125, while ",5" and "1.5,0" are refused. A number
// too large for a double, such as 1e999, is refused too and does not become infinity.
TEST(NumberTextTest, ParsesTheInvariantFormOnly) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {" 12.5 ", 12.5}, {"+3", 3.0},   {"-2e3", -2000.0}, {"1,234,567.5", 1234567.5},
        {"\t7\n", 7.0},   {".5", 0.5},   {"inf", INFINITY}, {"-infinity", -INFINITY},
        {"12,5", 125.0},  {"1.5,0", {}}, {",5", {}},        {"1 2", {}},
        {"abc", {}},      {"--1", {}},   {"+-1", {}},       {"1e999", {}},
        {"0x10", {}},     {"", {}},      {"  ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberText::ToDouble(c.text), c.value) << c.text;

    EXPECT_EQ(NumberText::ToInt(" -17 "), -17);
    EXPECT_EQ(NumberText::ToInt("+5"), 5);
    // The largest 32-bit integer is accepted, and the next one is refused instead of wrapping to a
    // negative number.
    EXPECT_EQ(NumberText::ToInt("2147483647"), 2147483647);
    EXPECT_FALSE(NumberText::ToInt("2147483648"));
    EXPECT_FALSE(NumberText::ToInt("1.0"));
    EXPECT_FALSE(NumberText::ToInt("+-5"));
    EXPECT_FALSE(NumberText::ToInt(""));
}

// A damaged or edited save must not stop the game: the read gives the caller's default, the
// log names the key, and the entry is left for inspection.
TEST_F(CPlayerPrefsTest, UnreadableValuesReadAsTheDefaultAndAreKept) {
    CPlayerPrefs::Current().SetInt("ok", 3);
    std::string valid = *store->GetString("ok");
    std::string flipped = valid;
    // An 'A' becomes 'B' and anything else becomes 'A', so the character surely changes and the
    // text stays valid Base64. The failure therefore comes after decoding.
    flipped[flipped.size() / 2] = flipped[flipped.size() / 2] == 'A' ? 'B' : 'A';
    store->SetString("tampered", flipped);  // decrypts to garbage or bad padding
    store->SetString("notbase64", "%%%%");
    store->SetInt("plainint", 5);               // plain entry read through the cipher
    // The password includes the key's name, so a ciphertext copied from "ok" does not decrypt
    // under "moved".
    store->SetString("moved", valid);           // another key's ciphertext
    CPlayerPrefs::Current().SetString("text", "twelve");  // ciphered, but not a number
    // Deciphers well, but 99999999999 does not fit in 32 bits.
    CPlayerPrefs::Current().SetString("bignum", "99999999999");

    Debug::Capture log;
    for (const char* key : {"tampered", "notbase64", "plainint", "moved", "text", "bignum"}) {
        // Cleared for each key, so the two lines counted below are one from GetInt and one from
        // GetBool.
        log.Clear();
        EXPECT_EQ(CPlayerPrefs::Current().GetInt(key, 77), 77) << key;
        EXPECT_TRUE(CPlayerPrefs::Current().GetBool(key, true)) << key;
        ASSERT_EQ(log.Lines().size(), 2u) << key;
        EXPECT_NE(log.Lines()[0].find(std::string("\"") + key + "\""), std::string::npos)
            << log.Lines()[0];
        EXPECT_TRUE(store->HasKey(key));
    }
    EXPECT_EQ(CPlayerPrefs::Current().GetString("notbase64", "d"), "d");
    EXPECT_EQ(CPlayerPrefs::Current().GetFloat("text", 1.5f), 1.5f);
    EXPECT_EQ(CPlayerPrefs::Current().GetLong("text", 9), 9);
    EXPECT_EQ(*store->GetString("notbase64"), "%%%%");

    store->SetString("stamp", "yesterday");
    // Doubles are kept as text entries, so an integer entry under the key counts as unreadable and
    // gives the default.
    store->SetInt("intstamp", 3);
    EXPECT_EQ(CPlayerPrefs::Current().GetDouble("stamp", 4.5), 4.5);
    EXPECT_EQ(CPlayerPrefs::Current().GetDouble("intstamp", 4.5), 4.5);
    // The failed reads of the other keys have left the good entry readable.
    EXPECT_EQ(CPlayerPrefs::Current().GetInt("ok"), 3);
}

TEST_F(CPlayerPrefsTest, PlainModeWritesPlainEntries) {
    CPlayerPrefs::Current().useRijndael(false);
    CPlayerPrefs::Current().SetInt("mabo_sign_days", 4);
    CPlayerPrefs::Current().SetBool("flag", true);
    CPlayerPrefs::Current().SetString("game_config_1", "{\"a\":1}");
    // With the cipher off, integers and bools become integer entries, a true bool being 1, and
    // strings are stored as they are.
    EXPECT_EQ(store->GetInt("mabo_sign_days"), 4);
    EXPECT_EQ(store->GetInt("flag"), 1);
    EXPECT_EQ(store->GetString("game_config_1"), "{\"a\":1}");
    EXPECT_EQ(CPlayerPrefs::Current().GetInt("mabo_sign_days"), 4);
    EXPECT_EQ(CPlayerPrefs::Current().GetString("game_config_1"), "{\"a\":1}");
    // The switch does not convert entries already stored; it only changes how later calls read and
    // write.
    CPlayerPrefs::Current().useRijndael(true);
    // Read through the cipher, a plain entry is unreadable and gives the default.
    Debug::Capture log;
    EXPECT_EQ(CPlayerPrefs::Current().GetString("game_config_1", "none"), "none");
    EXPECT_EQ(CPlayerPrefs::Current().GetInt("mabo_sign_days", -1), -1);
}

TEST_F(CPlayerPrefsTest, RefusedWritesAndSavesKeepThePreviousValue) {
    // Room for one small entry: "short" is 10 bytes in UTF-16, one cipher block and 24 Base64
    // characters. The 200 letters below make 400 bytes and over 500 characters, which cannot fit
    // in 120.
    auto small = std::make_shared<MemoryPrefsStore>(120);
    CPlayerPrefs::Current().SetStore(small);
    ASSERT_TRUE(CPlayerPrefs::Current().SetString("k", "short"));
    Debug::Capture log;
    EXPECT_FALSE(CPlayerPrefs::Current().SetString("k", std::string(200, 'x')));
    // A refused write must leave the old entry whole, neither removed nor cut short.
    EXPECT_EQ(CPlayerPrefs::Current().GetString("k"), "short");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("\"k\""), std::string::npos);

    ASSERT_TRUE(CPlayerPrefs::Current().Save());
    CPlayerPrefs::Current().SetInt("coins", 5);
    // Fails one save only. The change stays in memory, so the next Save commits it without a
    // second SetInt.
    small->FailNextSave("disk full");
    EXPECT_FALSE(CPlayerPrefs::Current().Save());
    EXPECT_FALSE(small->Committed().contains("coins"));
    EXPECT_TRUE(CPlayerPrefs::Current().Save());
    EXPECT_TRUE(small->Committed().contains("coins"));
}

TEST_F(CPlayerPrefsTest, DeleteAllRemovesEveryonesEntries) {
    CPlayerPrefs::Current().SetInt("coins", 3);
    // Written straight to the store, so DeleteAll has to clear the whole store and not just the
    // keys that went through CPlayerPrefs.
    store->SetString("localization_language", "fr");  // written by another platform user
    CPlayerPrefs::Current().SetDouble("ask_rate_time", 1.0);
    CPlayerPrefs::Current().DeleteAll();
    for (const char* key : {"coins", "localization_language", "ask_rate_time"}) {
        EXPECT_FALSE(CPlayerPrefs::Current().HasKey(key)) << key;
    }
    EXPECT_EQ(CPlayerPrefs::Current().GetInt("coins", 10), 10);
    // Committed() shows the state as of the last good Save, so the deletion is saved before
    // looking.
    CPlayerPrefs::Current().Save();
    EXPECT_TRUE(store->Committed().empty());
}

TEST(PrefsSecretsTest, SettingsOverrideTheSaltsAndBadValuesAreNamed) {
    std::string error;
    const auto defaults = PrefsSecrets::Defaults();
    EXPECT_EQ(PrefsSecrets::FromSettings(Settings{}, error), defaults);
    EXPECT_TRUE(error.empty());

    const auto custom = PrefsSecrets::FromSettings(
        Settings::FromJson(
            {{"prefs_salt", -5}, {"prefs_derivation_salt", "000102030405060708090a0b0C"}},
            "s.json"),
        error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(custom.salt, -5);
    // The 26 hex digits give 13 bytes, so index 12 is the last. It is written "0C", which shows
    // that capitals are read as well.
    EXPECT_EQ(custom.derivationSalt[12], 0x0c);

    // A text in place of a number, numbers too large for 32 bits, a salt that is too short and one
    // of the right length with letters that are not hex digits. Each case breaks a single field.
    const struct {
        nlohmann::json json;
        const char* field;
    } bad[] = {
        {{{"prefs_salt", "12"}}, "prefs_salt"},
        {{{"prefs_salt", 1LL << 40}}, "prefs_salt"},
        // Must not wrap round to -1.
        {{{"prefs_salt", 18446744073709551615ULL}}, "prefs_salt"},
        {{{"prefs_derivation_salt", "00"}}, "prefs_derivation_salt"},
        {{{"prefs_derivation_salt", "zz0102030405060708090a0b0c"}}, "prefs_derivation_salt"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.json.dump());
        // Emptied so that a field named by the case before cannot satisfy the searches below.
        error.clear();
        // A bad value gives the default salts, not a partly read one, and the error tells the
        // caller why.
        EXPECT_EQ(PrefsSecrets::FromSettings(Settings::FromJson(b.json, "s.json"), error),
                  defaults);
        EXPECT_NE(error.find("s.json"), std::string::npos) << error;
        EXPECT_NE(error.find(b.field), std::string::npos) << error;
        // The message names the field, never its value.
        EXPECT_EQ(error.find("zz01"), std::string::npos);
    }
}

}  // namespace
}  // namespace orbrail
