#pragma once
// What the Analysis page asks of the window around it: the help topic of an explanatory label.
#include <QString>

class QLabel;

namespace tarvelo {

class AnalysisPageServices {
public:
    virtual ~AnalysisPageServices() = default;

    // Makes the label's text the body of help topic `id` and turns the label into its "(?)" link.
    virtual void helpTopic(QLabel *label, const QString &id, const QString &title) = 0;
};

} // namespace tarvelo
