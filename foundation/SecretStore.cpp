/*
 * Keeps passwords in the desktop keyring and passes one to a started copy of the program. A
 * keyring call becomes a Job that a worker thread carries out in RunJob while the caller waits in
 * RunLimited; after one time-out LibsecretStore refuses further work. The free functions go
 * through Secrets(), which builds the store on first use, and g_last records the latest remember
 * or forget so that repeats skip the keyring. Locks nest in one order, g_last.mu first and then
 * g_storeMu or a job's mu. HandOffPassword falls back to a pipe, which TakeHandedOffPassword
 * drains through ReadPasswordPipe.
 */
#include "foundation/SecretStore.h"

#include <fcntl.h>
#include <libsecret/secret.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <functional>

#include "foundation/ConfFile.h"
#include "platform/Threads.h"

namespace rf {

namespace {

// Overwrites a string that held a secret before it is released.
void Wipe(std::string& s) {
    // The pointer is volatile because the compiler could otherwise drop writes to memory that is
    // not read again. The loop has to run before clear(), which sets the size to 0 and would leave
    // it nothing to overwrite.
    volatile char* p = s.data();
    for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
    s.clear();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// In-memory store

bool MemorySecretStore::Available() {
    std::lock_guard<std::mutex> lock(mu_);
    return available_;
}

SecretResult MemorySecretStore::Store(SecretKind kind, const std::string& email, const std::string& secret) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!available_) return SecretResult::NoKeyring;
    entries_[{kind, email}] = secret;
    return SecretResult::Ok;
}

SecretResult MemorySecretStore::Lookup(SecretKind kind, const std::string& email, std::string& secret) {
    std::lock_guard<std::mutex> lock(mu_);
    // Emptied ahead of the first return, so NoKeyring and NotFound cannot leave an earlier secret
    // in the caller's string.
    secret.clear();
    if (!available_) return SecretResult::NoKeyring;
    auto it = entries_.find({kind, email});
    if (it == entries_.end()) return SecretResult::NotFound;
    secret = it->second;
    return SecretResult::Ok;
}

SecretResult MemorySecretStore::Clear(SecretKind kind, const std::string& email) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!available_) return SecretResult::NoKeyring;
    entries_.erase({kind, email});
    return SecretResult::Ok;
}

// Entries survive a switch to unavailable: Size() still counts them, and Lookup finds them again
// once the store is switched back.
void MemorySecretStore::SetAvailable(bool available) {
    std::lock_guard<std::mutex> lock(mu_);
    available_ = available;
}

std::size_t MemorySecretStore::Size() const {
    std::lock_guard<std::mutex> lock(mu_);
    return entries_.size();
}

// ---------------------------------------------------------------------------------------------
// Secret Service store

namespace {

// The schema is built once, on first use, and lives until the process ends, so callers may keep
// the pointer. Zero-initialising it first leaves the unused attribute slots with a null name,
// which ends the list. The two names must match the keys that Attributes() inserts.
const SecretSchema* PasswordSchema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.roomfinch.Password";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"email", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"kind", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

// These words are stored in the keyring as the "kind" attribute and searched for later, so
// changing one makes existing entries unfindable.
const char* KindName(SecretKind kind) { return kind == SecretKind::HandOff ? "handoff" : "remembered"; }

// One operation handed to a worker thread. The worker and the waiting caller share it, so a
// worker that outlives its time limit touches nothing of the caller's.
struct Job {
    enum class Op { Probe, Store, Lookup, Clear };
    Op op = Op::Probe;
    SecretKind kind = SecretKind::Remembered;
    std::string email;
    std::string secret;  // in for Store, out for Lookup
    // Guarded by mu together with done. The worker fills in secret before it sets done, so a
    // caller that has seen done under mu may read both.
    SecretResult result = SecretResult::NoKeyring;
    // Each job owns its own cancellable, because one that has been cancelled stays cancelled and
    // would abort the next operation too.
    GCancellable* cancel = g_cancellable_new();

    std::mutex mu;
    std::condition_variable cv;
    bool done = false;

    // Runs when the last holder lets go, which after a time-out may be the worker, so the password
    // is wiped only once neither side can still use it.
    ~Job() {
        Wipe(secret);
        g_object_unref(cancel);
    }
};

// The default collection when it exists and is unlocked; nullptr otherwise. None of these calls
// prompts: the service proxy, reading an alias and reading a property.
SecretCollection* OpenDefaultCollection(GCancellable* cancel) {
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, cancel, &error);
    if (!service) {
        g_clear_error(&error);
        return nullptr;
    }
    SecretCollection* collection =
        secret_collection_for_alias_sync(service, "default", SECRET_COLLECTION_NONE, cancel, &error);
    g_object_unref(service);
    // Clears an error from the alias call; with no error set this does nothing.
    g_clear_error(&error);
    if (!collection) return nullptr;
    if (secret_collection_get_locked(collection)) {
        g_object_unref(collection);
        return nullptr;
    }
    return collection;
}

// The table has no free functions and only borrows its strings: the e-mail belongs to the job and
// the kind is a literal. It must therefore not outlive the job or a change to job.email. The casts
// are needed because GLib takes non-const pointers; nothing here writes through them.
GHashTable* Attributes(const Job& job) {
    GHashTable* attrs = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attrs, const_cast<char*>("email"), const_cast<char*>(job.email.c_str()));
    g_hash_table_insert(attrs, const_cast<char*>("kind"), const_cast<char*>(KindName(job.kind)));
    return attrs;
}

// Items of the entry; only unlocked items, and their secrets only when asked.
GList* SearchItems(SecretCollection* collection, const Job& job, bool loadSecrets, GError** error) {
    GHashTable* attrs = Attributes(job);
    // SECRET_SEARCH_ALL asks for every match instead of just the first, so Clear can remove
    // duplicates and Lookup can move on to another item. SECRET_SEARCH_UNLOCK is left out because
    // unlocking could prompt.
    int flags = SECRET_SEARCH_ALL | (loadSecrets ? SECRET_SEARCH_LOAD_SECRETS : 0);
    GList* items = secret_collection_search_sync(collection, PasswordSchema(), attrs,
                                                 static_cast<SecretSearchFlags>(flags), job.cancel, error);
    g_hash_table_unref(attrs);
    return items;
}

// Runs on the worker thread and blocks until the keyring answers or job.cancel fires. The
// collection is opened anew for each job, so a keyring locked since the last call is noticed.
// Probe needs nothing beyond that opening and keeps the initial Ok.
SecretResult RunJob(Job& job) {
    SecretCollection* collection = OpenDefaultCollection(job.cancel);
    if (!collection) return SecretResult::NoKeyring;
    SecretResult result = SecretResult::Ok;
    GError* error = nullptr;
    switch (job.op) {
        case Job::Op::Probe:
            break;
        case Job::Op::Store: {
            GHashTable* attrs = Attributes(job);
            SecretValue* value =
                secret_value_new(job.secret.data(), static_cast<gssize>(job.secret.size()), "text/plain");
            std::string label = "Roomfinch password for " + job.email;
            // REPLACE overwrites the item with the same attributes. As the kind is one of them, a
            // hand-off entry does not overwrite the remembered password of the same e-mail.
            SecretItem* item = secret_item_create_sync(collection, PasswordSchema(), attrs, label.c_str(), value,
                                                       SECRET_ITEM_CREATE_REPLACE, job.cancel, &error);
            secret_value_unref(value);
            g_hash_table_unref(attrs);
            if (item)
                g_object_unref(item);
            else
                result = SecretResult::Failed;
            break;
        }
        case Job::Op::Lookup: {
            GList* items = SearchItems(collection, job, true, &error);
            // Starts pessimistic: an empty list, or items whose secrets were not loaded, stay
            // NotFound. The loop ends at the first item that yields a value.
            result = SecretResult::NotFound;
            for (GList* l = items; l && result != SecretResult::Ok; l = l->next) {
                SecretValue* value = secret_item_get_secret(static_cast<SecretItem*>(l->data));
                if (!value) continue;
                gsize length = 0;
                const gchar* bytes = secret_value_get(value, &length);
                // The explicit length keeps a secret that contains zero bytes whole, and the null
                // check avoids building a string from a null pointer.
                job.secret.assign(bytes ? bytes : "", bytes ? length : 0);
                secret_value_unref(value);
                result = SecretResult::Ok;
            }
            // An empty result is a null list too, so only the error tells a failed search from one
            // without matches.
            if (!items && error) result = SecretResult::Failed;
            g_list_free_full(items, g_object_unref);
            break;
        }
        case Job::Op::Clear: {
            GList* items = SearchItems(collection, job, false, &error);
            if (!items && error) result = SecretResult::Failed;
            // One failed deletion makes the result Failed, but the loop goes on so that the other
            // matches are still removed. Each call gets a fresh null error, as GLib requires. With
            // no matches the result stays Ok.
            for (GList* l = items; l; l = l->next) {
                GError* e = nullptr;
                if (!secret_item_delete_sync(static_cast<SecretItem*>(l->data), job.cancel, &e))
                    result = SecretResult::Failed;
                g_clear_error(&e);
            }
            g_list_free_full(items, g_object_unref);
            break;
        }
    }
    g_clear_error(&error);
    g_object_unref(collection);
    return result;
}

// Runs the job on a registered worker thread and waits at most `limit`. On time-out the call is
// cancelled; a worker that still does not return is left to finish on its own. `timedOut` tells
// the caller.
SecretResult RunLimited(const std::shared_ptr<Job>& job, std::chrono::milliseconds limit, bool& timedOut) {
    timedOut = false;
    // Both callbacks capture the shared_ptr by value, which keeps the job alive after this
    // function has returned. The second one cancels the job without waiting for it.
    WorkerThreads::Instance().Start(
        "keyring",
        [job] {
            SecretResult r = RunJob(*job);
            {
                std::lock_guard<std::mutex> lock(job->mu);
                job->result = r;
                job->done = true;
            }
            job->cv.notify_all();
        },
        [job] { g_cancellable_cancel(job->cancel); });
    std::unique_lock<std::mutex> lock(job->mu);
    // The predicate is checked before sleeping, so a worker that finished before this point is not
    // missed, and spurious wake-ups do not end the wait.
    if (job->cv.wait_for(lock, limit, [&] { return job->done; })) return job->result;
    timedOut = true;
    g_cancellable_cancel(job->cancel);
    // A cancelled call normally returns at once; its result is not used either way.
    job->cv.wait_for(lock, std::chrono::milliseconds(200), [&] { return job->done; });
    return SecretResult::NoKeyring;
}

class LibsecretStore final : public SecretStore {
public:
    explicit LibsecretStore(std::chrono::milliseconds limit) : limit_(limit) {}

    bool Available() override { return Run(Job::Op::Probe, SecretKind::Remembered, "", nullptr) == SecretResult::Ok; }

    SecretResult Store(SecretKind kind, const std::string& email, const std::string& secret) override {
        // Run takes one non-const pointer for both directions, so the const secret is copied here
        // and the copy wiped afterwards. The job's own copy is wiped by its destructor.
        std::string s = secret;
        SecretResult r = Run(Job::Op::Store, kind, email, &s);
        Wipe(s);
        return r;
    }

    SecretResult Lookup(SecretKind kind, const std::string& email, std::string& secret) override {
        secret.clear();
        return Run(Job::Op::Lookup, kind, email, &secret);
    }

    SecretResult Clear(SecretKind kind, const std::string& email) override {
        return Run(Job::Op::Clear, kind, email, nullptr);
    }

private:
    // The single path for all four operations. `secret` is read for Store, written for a
    // successful Lookup and may be null for the other two. After a time-out the job's fields are
    // left alone, since the worker may still be using them.
    SecretResult Run(Job::Op op, SecretKind kind, const std::string& email, std::string* secret) {
        if (gaveUp_) return SecretResult::NoKeyring;
        auto job = std::make_shared<Job>();
        job->op = op;
        job->kind = kind;
        job->email = email;
        if (op == Job::Op::Store) job->secret = *secret;
        bool timedOut = false;
        SecretResult r = RunLimited(job, limit_, timedOut);
        if (timedOut) {
            gaveUp_ = true;  // a keyring that does not answer in time is not asked again this run
            return SecretResult::NoKeyring;
        }
        if (op == Job::Op::Lookup && r == SecretResult::Ok) {
            std::lock_guard<std::mutex> lock(job->mu);
            *secret = job->secret;
        }
        return r;
    }

    std::chrono::milliseconds limit_;
    // Set once and not reset in this class; a new store object is needed to try the keyring again.
    // It is atomic because callers on several threads may read it while another sets it.
    std::atomic<bool> gaveUp_{false};
};

// ---------------------------------------------------------------------------------------------
// The process-wide store and the notice

std::mutex g_storeMu;
std::unique_ptr<SecretStore> g_store;
std::atomic<bool> g_noticePending{false};
std::atomic<bool> g_noticeGiven{false};

// Values below 100, including 0 and negative ones, become 100 ms. Secrets() reads this only when
// it creates a store, so a later change of the setting does not affect the existing one.
std::chrono::milliseconds ConfiguredLimit() {
    long long ms = Settings().GetInt("Keyring.TimeoutMs", 5000);
    if (ms < 100) ms = 100;
    return std::chrono::milliseconds(ms);
}

}  // namespace

std::unique_ptr<SecretStore> MakeLibsecretStore(std::chrono::milliseconds limit) {
    return std::make_unique<LibsecretStore>(limit);
}

bool ProbeSecretService(std::chrono::milliseconds limit) {
    // A new Job has Op::Probe by default. This probe bypasses the process-wide store, so it
    // neither sees nor sets that store's gaveUp_ flag.
    auto job = std::make_shared<Job>();
    bool timedOut = false;
    return RunLimited(job, limit, timedOut) == SecretResult::Ok;
}

// The reference stays valid until SetSecrets replaces the store, so the store must not be swapped
// while another thread is still using it.
SecretStore& Secrets() {
    std::lock_guard<std::mutex> lock(g_storeMu);
    if (!g_store) g_store = MakeLibsecretStore(ConfiguredLimit());
    return *g_store;
}

namespace {

// What this process last did to the remembered entry of one e-mail, so that the settings saves at
// every search start do not ask the keyring again for the same thing.
struct LastRemembered {
    std::mutex mu;
    std::string email;
    std::string password;
    bool stored = false;  // true: password stored; false: entry cleared
    // While this is false the other fields mean nothing, which is why Reset() can leave `stored`
    // as it is.
    bool known = false;
    void Reset() {
        Wipe(password);
        email.clear();
        known = false;
    }
};
LastRemembered g_last;

}  // namespace

void SetSecrets(std::unique_ptr<SecretStore> store) {
    {
        std::lock_guard<std::mutex> lock(g_storeMu);
        g_store = std::move(store);
    }
    {
        std::lock_guard<std::mutex> lock(g_last.mu);
        g_last.Reset();
    }
    g_noticePending = false;
    g_noticeGiven = false;
}

bool RememberPassword(const std::string& email, const std::string& password) {
    // Held across the keyring call, so that g_last and the keyring see concurrent remember and
    // forget calls in the same order. A slow keyring therefore blocks the other callers for its
    // whole time limit.
    std::lock_guard<std::mutex> lock(g_last.mu);
    if (g_last.known && g_last.stored && g_last.email == email && g_last.password == password) return true;
    // Forgotten before the attempt: if Store fails, nothing is known and the next call tries again
    // instead of reporting an old success.
    g_last.Reset();
    SecretResult r = Secrets().Store(SecretKind::Remembered, email, password);
    // Only NoKeyring raises the notice; a keyring that refuses gives false without one.
    if (r == SecretResult::NoKeyring && !g_noticeGiven) g_noticePending = true;
    if (r != SecretResult::Ok) return false;
    g_last.email = email;
    g_last.password = password;
    g_last.stored = g_last.known = true;
    return true;
}

std::string RecallPassword(const std::string& email) {
    std::string password;
    if (Secrets().Lookup(SecretKind::Remembered, email, password) != SecretResult::Ok) password.clear();
    return password;
}

void ForgetPassword(const std::string& email) {
    std::lock_guard<std::mutex> lock(g_last.mu);
    // Skips the keyring only if the last recorded action cleared this same e-mail. Forgetting A,
    // then B, then A again makes three calls, since one e-mail is tracked.
    if (g_last.known && !g_last.stored && g_last.email == email) return;
    g_last.Reset();
    if (Secrets().Clear(SecretKind::Remembered, email) != SecretResult::Ok) return;
    g_last.email = email;
    g_last.stored = false;
    g_last.known = true;
}

// Each exchange reads and sets its flag in one step, so two simultaneous callers cannot both get
// true. If a notice is raised again just as the first is taken, g_noticeGiven turns the second one
// away.
bool TakeNoKeyringNotice() {
    if (!g_noticePending.exchange(false)) return false;
    return !g_noticeGiven.exchange(true);
}

const char* NoKeyringMessage() {
    return "No unlocked keyring is available, so Roomfinch cannot remember your password. "
           "You will be asked for it at the next start.";
}

// ---------------------------------------------------------------------------------------------
// Hand-off to a started copy

int HandOffPassword(const std::string& email, const std::string& password) {
    // Any result other than Ok, a refusal included, leads to the pipe.
    if (Secrets().Store(SecretKind::HandOff, email, password) == SecretResult::Ok) return -1;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
    // A password is far smaller than a pipe's buffer, so the write never waits for the reader.
    std::size_t done = 0;
    bool ok = true;
    while (done < password.size()) {
        ssize_t n = ::write(fds[1], password.data() + done, password.size() - done);
        // An interrupted write is repeated from the same offset, and a short write continues after
        // the bytes already accepted.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fds[1]);
    if (!ok) {
        ::close(fds[0]);
        return -1;
    }
    // The write end is closed by now, so the reader meets end-of-file right after the password;
    // ReadPasswordPipe needs that to accept it. An empty password gives a pipe that is at its end
    // at once. The caller owns the returned descriptor.
    return fds[0];
}

bool ReadPasswordPipe(int fd, std::string& password, std::chrono::milliseconds limit) {
    password.clear();
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    // Rejects a number that refers to some other open file, whose content would otherwise be taken
    // for a password.
    if (!S_ISFIFO(st.st_mode)) {
        ::close(fd);
        return false;
    }
    constexpr std::size_t kMax = 4096;
    std::string buffer;
    auto deadline = std::chrono::steady_clock::now() + limit;
    bool complete = false;
    char chunk[512];
    // Runs on at exactly 4096 bytes, because only a further read can show the end. Eight full
    // chunks of 512 reach 4096; a ninth read returning 0 completes the password, while one more
    // byte makes 4097 and has it refused.
    while (buffer.size() <= kMax) {
        // Recomputed in each round, so the limit covers the whole transfer and interruptions do
        // not extend it. Less than a full millisecond left rounds down to 0 and counts as expired.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        int pr = ::poll(&p, 1, static_cast<int>(left.count()));
        if (pr < 0 && errno == EINTR) continue;
        if (pr <= 0) break;
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) break;
        if (n == 0) {
            complete = true;
            break;
        }
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    std::memset(chunk, 0, sizeof chunk);
    // Partial data is refused, not returned: a truncated password would look like a wrong one.
    if (!complete || buffer.size() > kMax) {
        Wipe(buffer);
        return false;
    }
    password = buffer;
    Wipe(buffer);
    return true;
}

std::string TakeHandedOffPassword(const std::string& email, int passwordFd) {
    std::string password;
    // A given descriptor decides alone: if reading it fails the result is "", and the keyring is
    // not consulted.
    if (passwordFd >= 0) {
        if (!ReadPasswordPipe(passwordFd, password)) password.clear();
        return password;
    }
    SecretStore& store = Secrets();
    if (store.Lookup(SecretKind::HandOff, email, password) == SecretResult::Ok) {
        store.Clear(SecretKind::HandOff, email);
        return password;
    }
    password.clear();
    return password;
}

}  // namespace rf
