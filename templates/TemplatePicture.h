#pragma once
// The template dialog's live picture of a generated section, with the dimension marks and tags
// that name the page's fields, and the thumbnails of the job cards.
#include "engine/generated_section.h"
#include "templates/TemplateMark.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QPixmap;

namespace tarvelo {

class TemplatePicture : public QWidget {
    Q_OBJECT
public:
    explicit TemplatePicture(QWidget *parent = nullptr);
    ~TemplatePicture() override;

    // After every change of the page: the built section with its marks, or no section (the last
    // good one is then shown greyed without marks) and the build's failure text.
    void setSection(const std::optional<slope_stability::GeneratedSection> &section, std::vector<TemplateMark> marks,
                    const QString &message);
    // The key of the field being edited (its marks drawn orange); empty for none.
    void setFocusKey(const std::string &key);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // A card's thumbnail: the section without marks on white, size in logical pixels.
    static QPixmap render(const slope_stability::GeneratedSection &section, QSize size, double devicePixelRatio);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<slope_stability::GeneratedSection> section;
    std::optional<slope_stability::GeneratedSection> lastSection;
    std::vector<TemplateMark> marks;
    QString message;
    std::string focusKey;
};

} // namespace tarvelo
