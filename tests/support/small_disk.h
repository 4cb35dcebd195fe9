#pragma once
// A small disk of its own for tests of full disks: a tmpfs mounted on a
// temporary folder (the tests run as root where they can mount one; the
// test skips itself otherwise), unmounted when the object goes.
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <sys/statvfs.h>

namespace farq::test {

class SmallDisk {
public:
    explicit SmallDisk(int kilobytes = 64)
    {
        if (!dir_.isValid())
            return;
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0777";
        mounted_ = ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    QString path(const QString& name) const { return dir_.filePath(name); }
    QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    qint64 freeBytes() const
    {
        struct statvfs s;
        if (::statvfs(QFile::encodeName(dir_.path()).constData(), &s) != 0)
            return -1;
        return qint64(s.f_bavail) * qint64(s.f_frsize);
    }
    // Mounts the disk again read-only (its files stay, nothing can be
    // written there any more).
    bool makeReadOnly()
    {
        return mounted_
               && ::mount(nullptr, QFile::encodeName(dir_.path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr)
                      == 0;
    }
    QString root() const { return dir_.path(); }

    // Fills the disk until about `kilobytes` are left.
    bool leaveFree(int kilobytes)
    {
        const qint64 fill = freeBytes() - qint64(kilobytes) * 1024;
        if (fill <= 0)
            return fill == 0;
        QFile filler(path(QStringLiteral("enchimento")));
        return filler.open(QIODevice::WriteOnly) && filler.write(QByteArray(fill, 'x')) == fill && filler.flush();
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

} // namespace farq::test
