#include "TransferStopped.h"

#include <QCoreApplication>

TransferStopped::TransferStopped(When when)
    : std::runtime_error(when == When::BeforeSending ? nothingSentText().toStdString()
                                                     : std::string("Transfer stopped")),
      m_when(when)
{
}

QString TransferStopped::nothingSentText()
{
    return QCoreApplication::translate("TransferStopped",
                                       "Stopped before anything was sent: the NUV is unchanged.");
}
