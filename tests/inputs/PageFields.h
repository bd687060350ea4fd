#pragma once
// A page's widget found by its object name, as a user finds a field by its place on the page: a
// test drives and reads what the user touches without the page handing its widgets out.
#include <QLabel>
#include <QObject>
#include <QString>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace pagefields {

template <class T = QWidget> T *field(const QObject &root, const char *name) {
    T *widget = root.findChild<T *>(QString::fromLatin1(name));
    if (!widget) {
        // A renamed or missing field is the test's fault to report, not a null to crash on later.
        std::fprintf(stderr, "no %s named %s\n", T::staticMetaObject.className(), name);
        std::abort();
    }
    return widget;
}

template <class T = QWidget> T *field(const QObject *root, const char *name) {
    return field<T>(*root, name);
}

// A label by its text, for one that shares its object name with others (a sub-heading).
inline QLabel *labelWithText(const QObject &root, const QString &text) {
    for (QLabel *label : root.findChildren<QLabel *>()) {
        if (label->text() == text)
            return label;
    }
    std::fprintf(stderr, "no label reads %s\n", qPrintable(text));
    std::abort();
}

// A help link by the topic it opens (its object name is the help service's).
inline QWidget *helpLink(const QObject &root, const char *topic) {
    for (QWidget *widget : root.findChildren<QWidget *>()) {
        if (widget->property("helpTopic").toString() == QLatin1String(topic))
            return widget;
    }
    std::fprintf(stderr, "no help link to %s\n", topic);
    std::abort();
}

} // namespace pagefields
