// The baseline for the scripting client: the same commands over a bare POSIX
// socket, with nothing loaded but the C library. `plain_route_client PORT`
// sends "ackon" and one route; `plain_route_client PORT N` sends "ackon" and
// N routes, switching d1 > a3 on and off in turn as a batch of N would.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {
bool sendAndAwait(int fd, const char* line) {
    if (write(fd, line, std::strlen(line)) < 0)
        return false;
    std::string got;
    char buffer[256];
    while (got.find("OK\r\n") == std::string::npos) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}
} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2 && argc != 3)
        return 2;
    const int routes = argc == 3 ? std::atoi(argv[2]) : 1;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(std::atoi(argv[1])));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return 3;
    bool ok = sendAndAwait(fd, "ackon\r\n");
    for (int i = 0; ok && i < routes; ++i)
        ok = sendAndAwait(fd, i % 2 == 0 ? "D 1>A 3On\r\n" : "D 1>A 3Off\r\n");
    close(fd);
    return ok ? 0 : 3;
}
