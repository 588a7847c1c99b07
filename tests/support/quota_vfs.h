#pragma once

// A disk of limited size for SQLite, for tests: a VFS over the default one that counts the
// bytes of every file opened through it (a store's database and write-ahead log) and of the
// shared-memory regions mapped, and refuses what would pass the quota as a full disk does:
// a write that grows a file fails with SQLITE_FULL, a shared-memory region that is not yet
// mapped with SQLITE_IOERR_SHMSIZE (the unix VFS's answer when the -shm file cannot grow).
// While it lives it is the default VFS, so that code under test opens through it unchanged.
#include <sqlite3.h>

#include <cstring>
#include <map>
#include <string>

namespace orbrail {

class QuotaVfs {
  public:
    // `quota`: bytes all files may hold together; 0 for no limit.
    explicit QuotaVfs(sqlite3_int64 quota = 0) {
        Self() = this;
        quota_ = quota;
        base_ = sqlite3_vfs_find(nullptr);
        vfs_ = *base_;
        vfs_.zName = "orbrail-quota";
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
        vfs_.pNext = nullptr;
        vfs_.xOpen = Open;
        vfs_.xDelete = Delete;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~QuotaVfs() {
        sqlite3_vfs_unregister(&vfs_);
        Self() = nullptr;
    }
    QuotaVfs(const QuotaVfs&) = delete;
    QuotaVfs& operator=(const QuotaVfs&) = delete;

    void SetQuota(sqlite3_int64 quota) { quota_ = quota; }
    // Bytes the files and shared memory hold now.
    sqlite3_int64 Used() const {
        sqlite3_int64 total = shm_;
        for (const auto& [name, size] : sizes_)
            total += size;
        return total;
    }
    sqlite3_int64 SizeOf(const std::string& name) const {
        const auto it = sizes_.find(name);
        return it == sizes_.end() ? 0 : it->second;
    }

  private:
    struct File {
        sqlite3_file base;   // its methods are QuotaVfs's
        const char* name;    // as SQLite passed it (lives as long as the file is open)
        int regions;         // shared-memory regions mapped so far through this file
        int regionSize;      // bytes of each
        sqlite3_file* real;  // the default VFS's file, right after this struct
    };

    static QuotaVfs*& Self() {
        static QuotaVfs* self = nullptr;
        return self;
    }
    static File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
    bool Fits(sqlite3_int64 more) const { return quota_ == 0 || Used() + more <= quota_; }

    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags,
                    int* outFlags) {
        QuotaVfs& q = *Self();
        File* f = Of(file);
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        f->name = name;
        f->regions = 0;
        f->regionSize = 0;
        const int rc = q.base_->xOpen(q.base_, name, f->real, flags, outFlags);
        if (rc != SQLITE_OK) {
            f->base.pMethods = nullptr;
            return rc;
        }
        static const sqlite3_io_methods methods = MakeMethods();
        f->base.pMethods = &methods;
        if (name != nullptr) {
            sqlite3_int64 size = 0;
            f->real->pMethods->xFileSize(f->real, &size);
            q.sizes_[name] = size;
        }
        return SQLITE_OK;
    }
    static int Delete(sqlite3_vfs*, const char* name, int syncDir) {
        QuotaVfs& q = *Self();
        q.sizes_.erase(name);
        return q.base_->xDelete(q.base_, name, syncDir);
    }

    static sqlite3_io_methods MakeMethods() {
        sqlite3_io_methods m{};
        m.iVersion = 3;
        m.xClose = [](sqlite3_file* f) { return Of(f)->real->pMethods->xClose(Of(f)->real); };
        m.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
            return Of(f)->real->pMethods->xRead(Of(f)->real, b, n, o);
        };
        m.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            File* q = Of(f);
            QuotaVfs& vfs = *Self();
            const sqlite3_int64 size = q->name ? vfs.SizeOf(q->name) : 0;
            const sqlite3_int64 end = o + n;
            if (end > size && !vfs.Fits(end - size)) return SQLITE_FULL;
            const int rc = q->real->pMethods->xWrite(q->real, b, n, o);
            if (rc == SQLITE_OK && end > size && q->name) vfs.sizes_[q->name] = end;
            return rc;
        };
        m.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            File* q = Of(f);
            const int rc = q->real->pMethods->xTruncate(q->real, size);
            if (rc == SQLITE_OK && q->name) Self()->sizes_[q->name] = size;
            return rc;
        };
        m.xSync = [](sqlite3_file* f, int flags) {
            return Of(f)->real->pMethods->xSync(Of(f)->real, flags);
        };
        m.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return Of(f)->real->pMethods->xFileSize(Of(f)->real, size);
        };
        m.xLock = [](sqlite3_file* f, int l) {
            return Of(f)->real->pMethods->xLock(Of(f)->real, l);
        };
        m.xUnlock = [](sqlite3_file* f, int l) {
            return Of(f)->real->pMethods->xUnlock(Of(f)->real, l);
        };
        m.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return Of(f)->real->pMethods->xCheckReservedLock(Of(f)->real, out);
        };
        m.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return Of(f)->real->pMethods->xFileControl(Of(f)->real, op, arg);
        };
        m.xSectorSize = [](sqlite3_file* f) {
            return Of(f)->real->pMethods->xSectorSize(Of(f)->real);
        };
        m.xDeviceCharacteristics = [](sqlite3_file* f) {
            return Of(f)->real->pMethods->xDeviceCharacteristics(Of(f)->real);
        };
        m.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** p) {
            File* q = Of(f);
            QuotaVfs& vfs = *Self();
            if (region >= q->regions && extend != 0 && !vfs.Fits(size)) return SQLITE_IOERR_SHMSIZE;
            const int rc = q->real->pMethods->xShmMap(q->real, region, size, extend, p);
            if (rc == SQLITE_OK && region >= q->regions && *p != nullptr) {
                vfs.shm_ += static_cast<sqlite3_int64>(region + 1 - q->regions) * size;
                q->regions = region + 1;
                q->regionSize = size;
            }
            return rc;
        };
        m.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return Of(f)->real->pMethods->xShmLock(Of(f)->real, offset, n, flags);
        };
        m.xShmBarrier = [](sqlite3_file* f) { Of(f)->real->pMethods->xShmBarrier(Of(f)->real); };
        m.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
            File* q = Of(f);
            Self()->shm_ -= static_cast<sqlite3_int64>(q->regions) * q->regionSize;
            q->regions = 0;
            return q->real->pMethods->xShmUnmap(q->real, deleteFlag);
        };
        m.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
            return Of(f)->real->pMethods->xFetch(Of(f)->real, o, n, p);
        };
        m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
            return Of(f)->real->pMethods->xUnfetch(Of(f)->real, o, p);
        };
        return m;
    }

    sqlite3_vfs vfs_{};
    sqlite3_vfs* base_ = nullptr;
    sqlite3_int64 quota_ = 0;
    sqlite3_int64 shm_ = 0;  // bytes of shared-memory regions mapped
    std::map<std::string, sqlite3_int64> sizes_;
};

}  // namespace orbrail
