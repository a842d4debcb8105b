// The spreadsheet output texts of the general table's formula dialect.
#include "RPLib.h"

namespace zq {

TRPLib::TRPLib()
{
    SetExcelOperatorTexts();
}

void TRPLib::SetExcelOperatorTexts()
{
    // Several symbols share one text: "×" and "*" both come out as "*", "pai" and "π" both as
    // "pi()".
    static const struct
    {
        const char16_t *symbol, *text;
    } texts[] = {
        {u"+", u"+"},    {u"-", u"-"},     {u"*", u"*"},      {u"×", u"*"},    {u"/", u"/"},
        {u"÷", u"/"},    {u"=", u"="},     {u"pai", u"pi()"}, {u"π", u"pi()"}, {u"sqrt", u"sqrt"},
        {u"√", u"sqrt"}, {u"cbr", u"cbr"}, {u"3√", u"cbr"},
    };
    // A symbol without an entry in the function table is skipped; no entry is created for it.
    for (const auto &t : texts)
        if (TRPFunc *entry = Funcs().Find(QString::fromUtf16(t.symbol)))
            entry->Text = QString::fromUtf16(t.text);
    for (const char16_t *name :
         {u"if", u"round", u"roundup", u"rounddown", u"int", u"fix", u"abs", u"min", u"max"})
        if (TRPFunc *entry = Funcs().Find(QString::fromUtf16(name)))
            entry->Shown = 1;
}

QString TRPLib::OutputText(const TRPItem &token)
{
    // Tokens of the other kinds keep their typed text even when their entry has an output text.
    const bool replaced = token.Kind() == RPKind::Binary || token.Kind() == RPKind::Constant;
    if (replaced && token.Func())
        return token.Func()->Text.isEmpty() ? token.Func()->Name : token.Func()->Text;
    return token.Text();
}

} // namespace zq
