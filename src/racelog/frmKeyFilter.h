#pragma once
// A key filter of the shared helpers put on an entry field: typed characters pass through the
// filter; control keys, navigation and the clipboard shortcuts are left to the field.
#include <QObject>
#include <functional>

class QWidget;

class KeyFilter : public QObject {
public:
    // The filter gets the character code and returns the one to accept (0: none); it may change
    // the code it is given (upper-casing).
    using Filter = std::function<int(int&)>;
    KeyFilter(QObject* parent, Filter filter);

    // Puts a filter on a field; also selects the field's whole text when it receives the focus.
    static void install(QWidget* field, Filter filter);

    static Filter alphaNumeric();
    static Filter letters();
    static Filter date();
    static Filter time();
    static Filter decimal();
    static Filter signedDecimal();
    static Filter alphaNumericSpace();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Filter m_filter;
};
