# An FTP server for the transfer tests, on 127.0.0.1 and a free port, which
# it prints as "PORT <n>" once it listens; then "PASS" for each password it
# is given.
#   ftp_server.py <root> <user> <password> <plain|tls|stop-during-upload|cut-downloads> [<key+certificate file>]
# stop-during-upload: the process ends as soon as the first upload's first
# bytes arrive, as a server that goes away in the middle of a transfer.
# cut-downloads: a record file (".tavrin" or ".qelb") whose name holds "cut"
# is sent only in its first half before the data connection closes, as a
# transfer cut off; the size the server announces stays the whole one.
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

root, user, password, mode = sys.argv[1:5]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")

if mode == "tls":
    class FixedTLSDTP(TLS_DTPHandler):
        # Debian's pyftpdlib drops a TLS data connection whose handshake
        # arrives before the transfer command.
        def readable(self):
            return self._ssl_accepting or super().readable()

    handler = TLS_FTPHandler
    handler.dtp_handler = FixedTLSDTP
    handler.certfile = sys.argv[5]
    handler.tls_control_required = True
    handler.tls_data_required = True
else:
    handler = FTPHandler
    if mode == "stop-during-upload":
        class StoppingDTP(DTPHandler):
            def handle_read(self):
                if self.receive:
                    self.recv(1024)
                    os._exit(3)
                super().handle_read()

            handle_read_event = handle_read

        handler.dtp_handler = StoppingDTP

if mode == "cut-downloads":
    from pyftpdlib.filesystems import AbstractedFS

    class HalfFile:
        def __init__(self, file, size):
            self._file = file
            self._left = size // 2

        def read(self, count=-1):
            if count < 0 or count > self._left:
                count = self._left
            data = self._file.read(count)
            self._left -= len(data)
            return data

        def __getattr__(self, name):
            if name == "fileno":
                raise AttributeError(name)  # no sendfile: the whole file would go
            return getattr(self._file, name)

    class CuttingFS(AbstractedFS):
        def open(self, filename, mode):
            file = super().open(filename, mode)
            name = os.path.basename(filename)
            if "r" in mode and "cut" in name and name.endswith((".tavrin", ".qelb")):
                return HalfFile(file, os.path.getsize(filename))
            return file

    handler.abstracted_fs = CuttingFS
    handler.use_sendfile = False



class CountingHandler(handler):
    # Each password as it arrives, before the server answers it: the test
    # counts the logins a run tried.
    def ftp_PASS(self, line):
        print("PASS", flush=True)
        super().ftp_PASS(line)


handler = CountingHandler
handler.authorizer = authorizer
handler.permit_foreign_addresses = False
server = FTPServer(("127.0.0.1", 0), handler)
print("PORT %d" % server.socket.getsockname()[1], flush=True)
server.serve_forever()
