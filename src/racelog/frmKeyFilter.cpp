#include "frmKeyFilter.h"

#include "frmSupport.h"
#include "shared/Support.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

KeyFilter::KeyFilter(QObject* parent, Filter filter) : QObject(parent), m_filter(std::move(filter))
{
}

void KeyFilter::install(QWidget* field, Filter filter)
{
    QWidget* target = field;
    if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit()) {
        // The list holds the focus and hands typed keys straight to its line edit, past any
        // filter there: the list's keys are filtered on the list.
        combo->installEventFilter(new KeyFilter(combo, filter));
        target = combo->lineEdit();
    }
    target->installEventFilter(new KeyFilter(target, std::move(filter)));
    selectAllOnFocus(qobject_cast<QLineEdit*>(target));
}

KeyFilter::Filter KeyFilter::alphaNumeric()
{
    return [](int& k) { return FilterKeyAlphaNumeric(k); };
}
KeyFilter::Filter KeyFilter::letters()
{
    return [](int& k) { return FilterKeyLetters(k); };
}
KeyFilter::Filter KeyFilter::date()
{
    return [](int& k) { return FilterKeyDate(k); };
}
KeyFilter::Filter KeyFilter::time()
{
    return [](int& k) { return FilterKeyTime(k); };
}
KeyFilter::Filter KeyFilter::decimal()
{
    return [](int& k) { return FilterKeyDecimal(k); };
}
KeyFilter::Filter KeyFilter::signedDecimal()
{
    return [](int& k) { return FilterKeySignedDecimal(k); };
}
KeyFilter::Filter KeyFilter::alphaNumericSpace()
{
    return [](int& k) { return FilterKeyAlphaNumericSpace(k); };
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (auto* combo = qobject_cast<QComboBox*>(watched))
        edit = combo->lineEdit();
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Only typed characters are filtered: Enter, Tab, Escape, arrows and the clipboard keys
    // keep their work (a pasted text is checked where the value is taken).
    if (text.size() != 1 || text[0].unicode() < 32 || text[0].unicode() == 127
        || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    int code = text[0].unicode();
    const int original = code;
    const int accepted = m_filter(code);
    if (accepted == 0)
        return true;
    if (accepted == original)
        return false;
    if (edit)
        edit->insert(QString(QChar(accepted)));
    return true;
}
