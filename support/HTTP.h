/* HTTP/1.0 client of the catalogue library.
 *
 * One request per new IPv4 connection, no keep-alive. The reply header is
 * read a byte at a time so that the body stays on the connection for the
 * text reader, the stream copy or the caller. Besides "http:" URLs the
 * client reads "file:" URLs, and, while allowUrlExec_ is set, runs any
 * other "URL" as a shell command whose output stands for the reply.
 *
 * Operations return 0 for success and 1 after a failure reported once
 * through error.h. After a request the caller reads contentType(),
 * contentEncoding(), contentLength() and realm(); each is null (or 0) when
 * the reply had no such line.
 *
 * Basic authorisation: a challenge is answered from the auth file
 * (~/.http_auth, lines "server:realm:credential") by repeating the request
 * once. The credential is kept with the server (host and port) and realm
 * it was found for and is sent to that server only, and only until a
 * client turns to another server.
 *
 * A proxy comes from http_proxy ("http://host:port"); one that cannot be
 * used fails the request, which never goes direct instead. No message
 * shows a password given in a URL or in http_proxy.
 *
 * Redirects are followed only to "http:" locations, at most
 * HTTP_MAX_REDIRECTS deep.
 *
 * Every wait on a server (connect, each read, each write) ends after the
 * time-out, a reply header section may hold at most HTTP_MAX_HEADER_BYTES,
 * and a reply body at most the body limit; beyond them the request fails.
 * A body shorter or longer than its Content-Length is a failure too, and so
 * is a Content-Length that is no decimal count or two that disagree, a
 * status line or a header line the client reads too long to read whole,
 * and a Transfer-Encoding other than identity (this is HTTP/1.0).
 *
 * Not thread safe: the settings and the credential are process-wide.
 */
#ifndef QUIRAN_HTTP_H
#define QUIRAN_HTTP_H

#include <sys/types.h>

#include <cstdio>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

struct HttpServerAddress;

/* Longest redirect chain followed. */
#define HTTP_MAX_REDIRECTS 5

/* Largest reply header section read, in bytes. */
#define HTTP_MAX_HEADER_BYTES 65536

class HTTP {
public:
    HTTP();
    ~HTTP();
    HTTP(const HTTP&) = delete;
    HTTP& operator=(const HTTP&) = delete;

    /* Opens the URL and reads the reply header: 0 when the body can be read
     * from the connection (copy(), readline()), 1 after a report. */
    int get(const char* url);

    /* The whole body as text, cut at an "[EOD]" line; null after a failure
     * or a body line starting "***" (reported), with nlines = -1. nlines is
     * the number of line-feed-ended lines kept. freeFlag non-zero: the
     * client owns the text until the next text read or its destruction;
     * 0: the caller owns it and releases it with delete[]. */
    char* get(const char* url, int& nlines, int freeFlag = 1);

    /* get(url), then the body copied to os. 0, or 1 after a report. */
    int get(const char* url, std::ostream& os);

    /* POST of data as text/plain to an "http:" URL; the reply header is
     * read as for get(url). */
    int post(const char* url, const char* data);
    int post(const char* url, const char* data, std::ostream& os);

    /* Copies what is left on the connection to os; the connection stays
     * open. 0, or 1 after a report (read error or os failing). */
    int copy(std::ostream& os);

    /* The next line-feed-ended line of the last text read (the line feed
     * is overwritten), or null. A last line without a line feed is never
     * returned. */
    const char* getNext();

    /* Reports "HTTP error: " and the text with its HTML tags and carriage
     * returns dropped (the text is rewritten in place); returns 1. */
    static int html_error(char* text);

    /* The same for a page waiting in a stream (at most 2048 characters are
     * read, the last one dropped); 0 without a report when it is empty. */
    static int html_error(std::istream& is);

    /* Progress texts go to f (null: none). */
    void feedback(FILE* f) { feedback_ = f; }
    FILE* feedback() const { return feedback_; }

    /* Replaces the User-Agent value for all clients (null: the default). */
    static void userAgent(const char* agent);

    /* Longest wait on a server, in milliseconds, for all clients; the
     * build's default until set, and again after a value of 0 or less. */
    static void timeout(int milliseconds);
    static int timeout();

    /* Largest reply body taken, in bytes, for all clients; the build's
     * default until set, and again after a negative value. */
    static void bodyLimit(long bytes);
    static long bodyLimit();

    /* Connects to host and port (closing any open connection first). */
    int open(const char* host, int port);

    /* Chooses the proxy for a request to host from http_proxy and
     * http_noproxy: 0, or 1 after a report when http_proxy names a proxy
     * that cannot be used (user information, a bad host or port); then
     * there is no proxy and no request may go out. */
    int checkProxy(const char* host);

    /* Records what one reply header line says. */
    void scanHeaderLine(char* line);

    /* Clears the reply fields. */
    void reset();

    /* One line from the connection, a byte per read call: the count of
     * bytes stored when a line feed ended it (the line feed is stored),
     * that count plus one when the end of data or size - 1 bytes ended it,
     * 0 at the end of data before any byte, -1 on a read error. */
    int readline(char* buf, int size);

    /* Writes n bytes to the connection: n, or the failing call's result
     * (0 or negative). A closed peer gives -1, never SIGPIPE. */
    int writen(const char* data, int n);

    /* Reply fields of the last request. */
    const char* contentType() const { return text(content_type_); }
    const char* contentEncoding() const { return text(content_encoding_); }
    long long contentLength() const { return content_length_; }
    /* Set when the server asked for authorisation and no credential from
     * the auth file was accepted. */
    const char* realm() const { return text(realm_); }
    int authorizationRequired() const { return realm_.has_value() ? 1 : 0; }

    /* The current server (the URL's host and port) and proxy. */
    const char* hostname() const { return hostname_.c_str(); }
    int port() const { return port_; }
    const char* proxyHost() const { return proxyhost_.c_str(); }
    int proxyPort() const { return proxyport_; }

    /* --- Basic authorisation and the auth file --- */

    /* Sets the auth file path; a leading '~' stands for $HOME (nothing
     * when HOME is unset). The first use installs "~/.http_auth". */
    static void authFile(const char* path);
    static const char* authFile();

    /* Takes the credential of the first auth file line for server and
     * realm as the current credential, kept for server and port (-1: any
     * port of that server): 0. 1 when the file has no such line or its
     * credential is already the current one for server, port and realm.
     * Never creates the file. */
    static int findAuthFileEntry(const char* server, const char* realm, int port = -1);

    /* Answers the challenge of the last request by repeating it once with
     * the auth file's credential; reports "Authorization Required for
     * <realm> at <host>" when there is none. */
    int getAuthorization(const char* url);

    /* Makes the current credential from user and password; with realm and
     * server it is kept for that server (any port) until a client turns to
     * another server, and written to the auth file; else it is sent
     * nowhere. */
    static void authorize(const char* user, const char* passwd, const char* realm = nullptr,
        const char* server = nullptr);

    /* Writes the current credential into the auth file for server and
     * realm, replacing their earlier lines and keeping all others; the
     * file is replaced whole, mode 0600. 0, or 1 after a report; a line
     * longer than the 1,023 characters a lookup reads is refused. */
    static int addAuthFileEntry(const char* server, const char* realm);

    /* --- "file:" and command URLs --- */

    /* Opens path read-only as the connection. */
    int openFile(const char* path);

    /* Runs command through the shell with its standard output in an
     * unnamed temporary file, takes the reply header from the output's
     * first lines when they form one, and opens the rest as the
     * connection. */
    int openCommand(const char* command);

    /* Reads the header lines at the start of the output on fd into the
     * reply fields; returns the number of lines that form the header and
     * leaves fd at the first byte after them. */
    int checkCommandOutput(int fd);

    /* The same for the output file named file, which is only read; 0 when
     * it cannot be read or is no regular file. */
    int checkCommandOutput(const char* file);

    /* Non-zero: a URL that is neither "file:" nor "http:" runs as a
     * command. */
    static int allowUrlExec_;

private:
    struct Credential {
        bool set = false;
        std::string server; // host as written in the URL; empty: sent nowhere
        int port = -1; // -1: any port of server
        std::string realm;
        std::string basic; // what follows "Authorization: Basic "
    };

    static const char* text(const std::optional<std::string>& s)
    {
        return s ? s->c_str() : nullptr;
    }

    int request(const char* url, int redirects, bool authRetry);
    int requestHttp(const char* url, int redirects, bool authRetry);
    int postRequest(const char* url, const char* data, int redirects);
    int connectFor(const std::string& host, int port, const std::string& url,
        const std::string& path, std::string& target);
    int sendRequest(const std::string& req);
    int readHeader();
    int headerChecked();
    int followLocation(int redirects, const char* data);
    int answerChallenge(const char* url, int redirects, bool authRetry);
    int lookupServer(const char* host, int port);
    int openUrlFile(const char* url);
    // openFile, its messages showing the path as shown.
    int openFileShown(const char* path, const std::string& shown);
    ssize_t readConnection(void* buf, size_t n);
    long readBodyPiece(char* buf, size_t n, long total);
    int bodyEnded(long total);
    int overLimit();
    int scanCommandHeader(const char* head, size_t n, size_t& bodyStart);
    void scanHeader(const std::string& line);
    void scanContentLength(const std::string& value);
    void closeConnection();
    void releaseResult();
    void trace(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    static bool credentialFor(const std::string& host, int port);
    static void releaseCredential();

    std::unique_ptr<HttpServerAddress> server_; // address looked up last
    std::string hostname_; // remembered server: the URL's host and port
    int port_;
    std::string proxyhost_; // empty: no proxy
    int proxyport_; // -1: no proxy
    int fd_; // open connection, -1 none
    bool socket_; // fd_ is a socket: its waits are bounded
    std::string source_; // what the connection reads, for messages
    FILE* feedback_; // trace stream
    std::optional<std::string> content_type_;
    std::optional<std::string> content_encoding_;
    long long content_length_;
    bool lengthGiven_; // the reply had a Content-Length that was read
    std::optional<std::string> headerFault_; // why the reply header is no header we take
    std::optional<std::string> transferEncoding_; // one other than identity: refused
    std::optional<std::string> location_;
    std::optional<std::string> realm_;
    char* resultText_; // last text read
    char* resultBuf_; // the same when owned by the client
    size_t resultMapped_; // the size of resultBuf_'s mapping; 0: from new[]
    char* resultPtr_; // getNext cursor

    static std::optional<std::string> user_agent_;
    static int timeoutMs_;
    static long bodyLimit_;
    static std::optional<std::string> auth_file_;
    static Credential auth_info_;
};

#endif
