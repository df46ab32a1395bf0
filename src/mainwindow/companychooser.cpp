#include "mainwindow/companychooser.h"

#include "core/globals.h"
#include "entities/company.h"
#include "entities/entitycollection.h"
#include "widgets/clickablelabel.h"
#include "widgets/dropmenu.h"
#include "widgets/uimetrics.h"

namespace {

const QColor chooserHighlight(0xec, 0xec, 0xec);

} // namespace

CompanyChooser::CompanyChooser(EntityCollection *companies, QWidget *companySwitch, QWidget *avatar,
                               QObject *parent)
    : QObject(parent)
    , m_companies(companies)
    , m_switch(companySwitch)
    , m_avatar(avatar)
{ }

void CompanyChooser::show(int currentCompanyId)
{
    const bool tracking = Globals::instance().isTracking();
    QList<QWidget *> rows;
    const QVector<EntityBase *> &list = m_companies->constList();
    for (int row = 0; row < list.size(); ++row) {
        const auto *company = static_cast<const Company *>(list.at(row));
        const bool isCurrent = company->id() == currentCompanyId;
        auto *label = new ClickableLabel;
        label->setClickable(true);
        label->setHoverBackgroundColor(chooserHighlight);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setContentsMargins(px10, px5, px10, px5);
        label->setEnabled(!tracking);
        // Names come from the service: shown as they are, never as markup.
        label->setTextFormat(Qt::PlainText);
        label->setText(company->name().simplified());
        if (isCurrent)
            label->setBackgroundColor(chooserHighlight);
        connect(label, &ClickableLabel::clicked, this,
                [this, row, isCurrent] { emit picked(row, isCurrent); });
        rows << label;
    }
    DropMenu *menu = DropMenu::create(QStringLiteral("companiesDropDown"), m_switch, rows);
    const QPoint corner
        = m_avatar->mapToGlobal(QPoint(m_avatar->width() - 1, m_avatar->height() - 1));
    menu->setBottomLeft(QPoint(corner.x() - px17 - px25, corner.y() - px17 - px30));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_menu = menu;
    menu->show();
}

void CompanyChooser::close()
{
    if (m_menu)
        m_menu->close();
}
