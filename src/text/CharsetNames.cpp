/*
 * Turns the charset name a text is labelled with into the name under which the decoder knows that
 * character set. One constant table holds both sides, a decoder name and the names that lead to
 * it. DecoderNameFor searches it through a hash that is built from the table on the first call and
 * only read afterwards, while DecoderNames walks the table itself and lists its decoder side. Both
 * therefore follow any change to a row without further edits. A name that no row lists gives a
 * null pointer, so a caller has to test the result before using it as a string.
 */
#include "text/CharsetNames.h"

#include <QHash>
#include <QList>

namespace tarnel::text {

namespace {

// The character sets of the IANA registry that the decoder can read: the decoder's
// name for the set, then the registry's name and aliases, blank-separated. A set the
// decoder cannot read is left out, and so is every name the registry does not list
// (such as "utf8" or "cp1252"): those bodies are read as ISO-8859-1.
struct CharacterSet {
    // Handed out by DecoderNameFor as it stands, so it has to point to text that lives as long as
    // the program, as a string literal does. It is not itself a name that can be looked up unless
    // names repeats it: "ibm-1204" is found through "UTF-16", but asking for "ibm-1204" gives
    // null.
    const char* decoder;
    // Exactly one blank between two names and none at either end: the text is split at every
    // blank, so a doubled one would enter the empty name into the hash, and an empty charset would
    // then find this row's decoder. Upper and lower case are free here, since the hash keys are
    // lower-cased.
    const char* names;
};

// Several rows may share a decoder, as the three for ISO-8859-6 do, but a name should stand in one
// row only, compared without regard to case. The hash keeps one decoder a name, so with a repeated
// name the later row would silently win.
constexpr CharacterSet Registry[] = {
    // Unicode
    { "UTF-8", "UTF-8 csUTF8" },
    { "UTF-7", "UTF-7 csUTF7" },
    { "UTF-7", "UNICODE-1-1-UTF-7 csUnicode11UTF7" },
    { "IMAP-mailbox-name", "UTF-7-IMAP csUTF7IMAP" },
    { "UTF-16BE", "UTF-16BE csUTF16BE" },
    { "UTF-16LE", "UTF-16LE csUTF16LE" },
    // ICU's UTF-16 under one of its own names: it takes the order from a byte-order
    // mark and reads big-endian without one. The decoder's "UTF-16" would take the
    // machine's order instead.
    { "ibm-1204", "UTF-16 csUTF16" },
    { "ibm-1204", "ISO-10646-UCS-2 csUnicode" },
    { "UTF-16BE", "UNICODE-1-1 csUnicode11" },
    { "UTF-32BE", "UTF-32BE csUTF32BE" },
    { "UTF-32LE", "UTF-32LE csUTF32LE" },
    // The same for UTF-32.
    { "ibm-1236", "UTF-32 csUTF32" },
    { "ibm-1236", "ISO-10646-UCS-4 csUCS4" },
    { "CESU-8", "CESU-8 csCESU8 csCESU-8" },
    { "SCSU", "SCSU csSCSU" },
    { "BOCU-1", "BOCU-1 csBOCU1 csBOCU-1" },

    // ASCII and ISO 8859
    { "US-ASCII",
        "US-ASCII iso-ir-6 ANSI_X3.4-1968 ANSI_X3.4-1986 ISO_646.irv:1991 ISO646-US us IBM367 cp367 csASCII" },
    { "ISO-8859-1", "ISO_8859-1:1987 iso-ir-100 ISO_8859-1 ISO-8859-1 latin1 l1 IBM819 CP819 csISOLatin1" },
    { "ISO-8859-2", "ISO_8859-2:1987 iso-ir-101 ISO_8859-2 ISO-8859-2 latin2 l2 csISOLatin2" },
    { "ISO-8859-3", "ISO_8859-3:1988 iso-ir-109 ISO_8859-3 ISO-8859-3 latin3 l3 csISOLatin3" },
    { "ISO-8859-4", "ISO_8859-4:1988 iso-ir-110 ISO_8859-4 ISO-8859-4 latin4 l4 csISOLatin4" },
    { "ISO-8859-5", "ISO_8859-5:1988 iso-ir-144 ISO_8859-5 ISO-8859-5 cyrillic csISOLatinCyrillic" },
    { "ISO-8859-6", "ISO_8859-6:1987 iso-ir-127 ISO_8859-6 ISO-8859-6 ECMA-114 ASMO-708 arabic csISOLatinArabic" },
    // The -E and -I forms differ from their base set only in how the text is laid out.
    { "ISO-8859-6", "ISO_8859-6-E csISO88596E ISO-8859-6-E" },
    { "ISO-8859-6", "ISO_8859-6-I csISO88596I ISO-8859-6-I" },
    { "ISO-8859-7", "ISO_8859-7:1987 iso-ir-126 ISO_8859-7 ISO-8859-7 ELOT_928 ECMA-118 greek greek8 csISOLatinGreek" },
    { "ISO-8859-8", "ISO_8859-8:1988 iso-ir-138 ISO_8859-8 ISO-8859-8 hebrew csISOLatinHebrew" },
    { "ISO-8859-8", "ISO_8859-8-E csISO88598E ISO-8859-8-E" },
    { "ISO-8859-8", "ISO_8859-8-I csISO88598I ISO-8859-8-I" },
    { "ISO-8859-9", "ISO_8859-9:1989 iso-ir-148 ISO_8859-9 ISO-8859-9 latin5 l5 csISOLatin5" },
    { "ISO-8859-10", "ISO-8859-10 iso-ir-157 l6 ISO_8859-10:1992 csISOLatin6 latin6" },
    { "ISO-8859-13", "ISO-8859-13 csISO885913" },
    { "ISO-8859-14", "ISO-8859-14 iso-ir-199 ISO_8859-14:1998 ISO_8859-14 latin8 iso-celtic l8 csISO885914" },
    { "ISO-8859-15", "ISO-8859-15 ISO_8859-15 Latin-9 csISO885915" },
    { "TIS-620", "TIS-620 csTIS620 ISO-8859-11" },

    // Windows and other vendors
    { "windows-874", "windows-874 cswindows874" },
    { "windows-1250", "windows-1250 cswindows1250" },
    { "windows-1251", "windows-1251 cswindows1251" },
    { "windows-1252", "windows-1252 cswindows1252" },
    { "windows-1253", "windows-1253 cswindows1253" },
    { "windows-1254", "windows-1254 cswindows1254" },
    { "windows-1255", "windows-1255 cswindows1255" },
    { "windows-1256", "windows-1256 cswindows1256" },
    { "windows-1257", "windows-1257 cswindows1257" },
    { "windows-1258", "windows-1258 cswindows1258" },
    { "KOI8-R", "KOI8-R csKOI8R" },
    { "KOI8-U", "KOI8-U csKOI8U" },
    { "macintosh", "macintosh mac csMacintosh" },
    { "hp-roman8", "hp-roman8 roman8 r8 csHPRoman8" },
    { "Adobe-Standard-Encoding", "Adobe-Standard-Encoding csAdobeStandardEncoding" },

    // East Asian
    { "Shift_JIS", "Shift_JIS MS_Kanji csShiftJIS" },
    { "Windows-31J", "Windows-31J csWindows31J" },
    { "EUC-JP", "Extended_UNIX_Code_Packed_Format_for_Japanese csEUCPkdFmtJapanese EUC-JP" },
    { "ISO-2022-JP", "ISO-2022-JP csISO2022JP" },
    { "ISO-2022-JP-2", "ISO-2022-JP-2 csISO2022JP2" },
    { "JIS_Encoding", "JIS_Encoding csJISEncoding" },
    { "EUC-KR", "EUC-KR csEUCKR" },
    { "KS_C_5601-1987", "KS_C_5601-1987 iso-ir-149 KS_C_5601-1989 KSC_5601 korean csKSC56011987" },
    { "ISO-2022-KR", "ISO-2022-KR csISO2022KR" },
    { "GB2312", "GB2312 csGB2312" },
    { "GB_2312-80", "GB_2312-80 iso-ir-58 chinese csISO58GB231280" },
    { "GBK", "GBK CP936 MS936 windows-936 csGBK" },
    { "GB18030", "GB18030 csGB18030" },
    { "HZ-GB-2312", "HZ-GB-2312" },
    { "ISO-2022-CN", "ISO-2022-CN csISO2022CN" },
    { "ISO-2022-CN-EXT", "ISO-2022-CN-EXT csISO2022CNEXT" },
    { "Big5", "Big5 csBig5" },
    { "Big5-HKSCS", "Big5-HKSCS csBig5HKSCS" },

    // IBM PC code pages
    { "IBM437", "IBM437 cp437 437 csPC8CodePage437" },
    { "IBM775", "IBM775 cp775 csPC775Baltic" },
    { "IBM850", "IBM850 cp850 850 csPC850Multilingual" },
    { "IBM851", "IBM851 cp851 851 csIBM851" },
    { "IBM852", "IBM852 cp852 852 csPCp852" },
    { "IBM855", "IBM855 cp855 855 csIBM855" },
    { "IBM857", "IBM857 cp857 857 csIBM857" },
    { "IBM00858", "IBM00858 CCSID00858 CP00858 PC-Multilingual-850+euro csIBM00858" },
    { "IBM860", "IBM860 cp860 860 csIBM860" },
    { "IBM861", "IBM861 cp861 861 cp-is csIBM861" },
    { "IBM862", "IBM862 cp862 862 csPC862LatinHebrew" },
    { "IBM863", "IBM863 cp863 863 csIBM863" },
    { "IBM864", "IBM864 cp864 csIBM864" },
    { "IBM865", "IBM865 cp865 865 csIBM865" },
    { "IBM866", "IBM866 cp866 866 csIBM866" },
    { "IBM868", "IBM868 CP868 cp-ar csIBM868" },
    { "IBM869", "IBM869 cp869 869 cp-gr csIBM869" },
    { "IBM-Thai", "IBM-Thai csIBMThai" },

    // IBM EBCDIC code pages
    { "IBM037", "IBM037 cp037 ebcdic-cp-us ebcdic-cp-ca ebcdic-cp-wt ebcdic-cp-nl csIBM037" },
    { "IBM273", "IBM273 CP273 csIBM273" },
    { "IBM277", "IBM277 EBCDIC-CP-DK EBCDIC-CP-NO csIBM277" },
    { "IBM278", "IBM278 CP278 ebcdic-cp-fi ebcdic-cp-se csIBM278" },
    { "IBM280", "IBM280 CP280 ebcdic-cp-it csIBM280" },
    { "IBM284", "IBM284 CP284 ebcdic-cp-es csIBM284" },
    { "IBM285", "IBM285 CP285 ebcdic-cp-gb csIBM285" },
    { "IBM290", "IBM290 cp290 EBCDIC-JP-kana csIBM290" },
    { "IBM297", "IBM297 cp297 ebcdic-cp-fr csIBM297" },
    { "IBM420", "IBM420 cp420 ebcdic-cp-ar1 csIBM420" },
    { "IBM424", "IBM424 cp424 ebcdic-cp-he csIBM424" },
    { "IBM500", "IBM500 CP500 ebcdic-cp-be ebcdic-cp-ch csIBM500" },
    { "IBM870", "IBM870 CP870 ebcdic-cp-roece ebcdic-cp-yu csIBM870" },
    { "IBM871", "IBM871 CP871 ebcdic-cp-is csIBM871" },
    { "IBM918", "IBM918 CP918 ebcdic-cp-ar2 csIBM918" },
    { "IBM1026", "IBM1026 CP1026 csIBM1026" },
    { "IBM1047", "IBM1047 IBM-1047 csIBM1047" },
    { "IBM01140", "IBM01140 CCSID01140 CP01140 ebcdic-us-37+euro csIBM01140" },
    { "IBM01141", "IBM01141 CCSID01141 CP01141 ebcdic-de-273+euro csIBM01141" },
    { "IBM01142", "IBM01142 CCSID01142 CP01142 ebcdic-dk-277+euro ebcdic-no-277+euro csIBM01142" },
    { "IBM01143", "IBM01143 CCSID01143 CP01143 ebcdic-fi-278+euro ebcdic-se-278+euro csIBM01143" },
    { "IBM01144", "IBM01144 CCSID01144 CP01144 ebcdic-it-280+euro csIBM01144" },
    { "IBM01145", "IBM01145 CCSID01145 CP01145 ebcdic-es-284+euro csIBM01145" },
    { "IBM01146", "IBM01146 CCSID01146 CP01146 ebcdic-gb-285+euro csIBM01146" },
    { "IBM01147", "IBM01147 CCSID01147 CP01147 ebcdic-fr-297+euro csIBM01147" },
    { "IBM01148", "IBM01148 CCSID01148 CP01148 ebcdic-international-500+euro csIBM01148" },
    { "IBM01149", "IBM01149 CCSID01149 CP01149 ebcdic-is-871+euro csIBM01149" },
};

} // namespace

// The name is compared whole and without regard to case: "Latin1" becomes "latin1" and gives
// "ISO-8859-1", and "iso-8859-11" gives "TIS-620". Blanks or quotation marks around it are not
// removed, so a caller has to strip them first, or the name is not found. The returned text
// belongs to the table and must not be freed.
const char* DecoderNameFor(QByteArrayView charset)
{
    // Being a local static, the hash is filled once, even when several threads make the first call
    // together. It is const from then on, so later calls can read it at the same time without a
    // lock.
    static const QHash<QByteArray, const char*> byName = [] {
        QHash<QByteArray, const char*> names;
        for (const CharacterSet& set : Registry) {
            // Each piece is a byte array of its own, so the keys do not depend on the temporary
            // that is split here. A row with a single name, such as "HZ-GB-2312", has no blank and
            // yields just that one piece.
            for (const QByteArray& name : QByteArray(set.names).split(' '))
                names.insert(name.toLower(), set.decoder);
        }
        return names;
    }();
    // The view need not end in a NUL, so it is copied into a byte array before the search.
    // Lower-casing must match what was done to the keys, or names with capitals would never be
    // found. The explicit nullptr is the answer for an unknown or empty name.
    return byName.value(charset.toByteArray().toLower(), nullptr);
}

// Gives one entry a row in table order, so a decoder that serves several rows comes up several
// times: "ibm-1204" twice, "ISO-8859-6" three times. A caller that needs distinct names has to
// remove the repeats.
QList<QByteArray> DecoderNames()
{
    QList<QByteArray> decoders;
    // Reads the table and not the hash, whose order is unspecified and which holds an entry for
    // every alias. Each name is copied into the list, so the caller owns what it gets.
    for (const CharacterSet& set : Registry)
        decoders.append(set.decoder);
    return decoders;
}

} // namespace tarnel::text
