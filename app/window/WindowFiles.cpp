/*
 * Moves the parameter set between form, memory and disk: save goes from the fields through the set
 * to the file, load the other way. Both record the outcome before a failure is shown, and the
 * source changes only on success.
 */
#include "WindowFiles.h"

#include "FormSource.h"
#include "LogEntry.h"
#include "ParameterFile.h"
#include "Resource.h"
#include "WindowDialogs.h"
#include "WindowLogbook.h"

bool WindowFiles::save() const
{
    const QString path = m_window.dialogs->askFile(WindowDialogs::FileDialog::Save);
    if (path.isEmpty())
        return false;
    // Done only once a path is chosen, so a cancelled dialog leaves the set untouched.
    m_window.formToParameterSet();
    const bool saved = ParameterFile::save(path, m_window.set) >= qint64(m_window.set.size());
    m_window.logbook.recordFile(LogOperation::FileSave, path, saved,
                                saved ? QString() : Resource::SaveFailed.toString(), m_window.set);
    if (!saved) {
        m_window.message(Resource::CaptionError, Resource::SaveFailed, true);
        return false;
    }
    m_window.source.setSaved(path);
    return true;
}

void WindowFiles::load(const QString& path) const
{
    const bool loaded = ParameterFile::load(path, m_window.set) >= qint64(m_window.set.size());
    m_window.logbook.recordFile(LogOperation::FileLoad, path, loaded,
                                loaded ? QString() : Resource::LoadFailed.toString(), m_window.set);
    if (!loaded)
        m_window.message(Resource::CaptionError, Resource::LoadFailed, true);
    // The fields are filled before setLoaded, which takes their present values as the reference.
    m_window.parameterSetToForm();
    if (loaded)
        m_window.source.setLoaded(path);
}
