#include "app/FolderLayout.h"

namespace tarnel::layout {

const QStringList& DefaultQuestionWords()
{
    static const QStringList words = [] {
        QStringList w;
        for (const char16_t* word :
             {u"woran", u"worin", u"worauf", u"worunter", u"wovor", u"wohinter", u"wohin", u"woher", u"wofür", u"wozu",
              u"womit", u"wodurch", u"worum", u"worüber", u"wo", u"wann", u"wieso", u"wie", u"warum", u"weshalb",
              u"weswegen", u"welchen", u"welches", u"was", u"welche", u"welcher", u"wessen", u"wer", u"wen", u"wem"})
            w.append(QString::fromUtf16(word));
        return w;
    }();
    return words;
}

} // namespace tarnel::layout
