#!/usr/bin/env python3
"""A stand-in for the services Pedalwick talks to over HTTP, for tests: the account API, the identity
provider (OAuth 2.0 authorize, token and revoke with PKCE), a webhook and the product site's release feed.
Python standard library only.

It binds 127.0.0.1 on a port the system chooses and prints one JSON line on standard output,
{"port": N}, once it accepts connections. It ends when its standard input closes (the test that started it
ends or closes the pipe), on SIGTERM, or on POST /_peer/stop.

Control interface (JSON bodies; never recorded as requests):

  POST /_peer/script    {"method": "GET", "path": "/api/me", "status": 500, "json": {...} | "body": "text",
                         "headers": {"Name": "value"}, "delay": 0.5, "drop": false, "times": 1}
                        Queues a scripted answer. The next request whose method and path (without query)
                        match takes the first matching entry, `times` times (default 1). `delay` waits that many
                        seconds before answering; `drop` closes the connection without an answer (Qt sends a
                        request once more when its connection closes before any answer: drop it twice to see
                        the failure). An entry without "method" matches every method.
                        "stream": {"bytes": N, "chunk": 65536, "pause": 0.002, "declare": false} answers 200
                        with N bytes of "x" written a chunk at a time with a pause between chunks, declaring
                        their length only when "declare" is true (otherwise the end of the body is the end of
                        the connection); GET /_peer/state tells how far each stream got.
  POST /_peer/unscript  {"path": "/oauth2/token"}: forgets the scripted answers still queued for that path (the
                        service is well again).
  GET  /_peer/requests  The recorded requests in arrival order: {"method", "path", "query", "headers" (names
                        in lower case), "body" (text)}.
  GET  /_peer/tokens    Every code and token issued so far (access, refresh and id tokens, codes).
  POST /_peer/grant     {"email": "..."} -> {"refresh_token": ...}: a refresh token as a finished sign-in
                        would have left it.
  POST /_peer/expire    Every access token issued so far stops being accepted (the next API call gets 401).
  POST /_peer/config    Changes the behaviour; keys (defaults): "client_id" ("pedalwick-test-client"),
                        "expires_in" (3600), "rotate_refresh" (true: every refresh answer carries a new refresh
                        token and the old one stops working), "email" ("rider@example.com"; the id token's
                        claim, null for none), "user" (the "user" object of GET /api/me), "job" (the upload
                        job of POST /api/workouts: {"id": "job-1", "statuses": ["processing", "complete"],
                        "error": "", "url": "https://www.strava.com/activities/1"}; the job starts "approved"
                        and each poll moves it one status on, ending at the last), "equipment_reports" (the
                        "reports" list of GET /api/device-reports, [] by default), "release" (the body of
                        GET /downloads/latest.json, null by default: 404).
  GET  /_peer/state     {"deleted": bool, "revoked": [tokens], "streams": [{"path", "bytes", "sent", "ended",
                        "cut"}]}: "ended" once the stream stopped, "cut" when the client closed the connection
                        before the stream's last byte.
  POST /_peer/reset     Forgets scripts, records, tokens and configuration changes.
  POST /_peer/stop      Ends the server.

Default answers (when no script entry matches):

  GET  /oauth2/authorize  302 to redirect_uri with "code" and "state"; the code remembers the PKCE challenge
                          (S256 only), the client id and the redirect URI.
  POST /oauth2/token      form grant_type=authorization_code (code, redirect_uri, client_id, code_verifier:
                          SHA-256 of the verifier must match the challenge) or grant_type=refresh_token
                          (refresh_token, client_id); 200 with access_token, refresh_token, id_token,
                          expires_in, token_type; 400 {"error": ...} otherwise.
  POST /oauth2/revoke     form token, client_id; 200; the token stops working.
  GET  /api/me            200 {"user": ...} with a valid bearer access token, else 401 {"message": ...}.
  DELETE /api/me          200 {} with a valid bearer token (the account is marked deleted), else 401.
  POST /api/usage         200 {} without a bearer token (the usage batch needs no sign-in).
  POST /api/crash-reports 200 {} without a bearer token, or with a valid one; 401 with any other.
  PUT  /api/territory     {"board": ...} is kept; GET /api/territory answers {"board": the kept text or null}.
  PUT  /api/me/ftp        {"watts", "test"} becomes the user's "ftp"; 200 {"user": ...}.
  POST /api/strava/waitlist  the user's strava.waitlisted becomes true; 200 {"user": ...}.
  POST /api/strava/connect   200 {"url": this peer's /strava/authorize}.
  DELETE /api/strava      the user's strava becomes {"connected": false}; 200 {}.
  GET  /strava/authorize  Strava's page, passed at once: 302 to "pedalwick://strava?status=" + the configured
                          "strava_status" ("connected", which also connects the user as "strava_athlete").
  POST /api/workouts      200 {"job": ...} for the posted workout_id, with a valid bearer token.
  GET  /api/workouts/ID   200 {"job": ...} (ID percent-decoded as one segment) moving one status on; 404 for
                          another id.
  GET  /api/device-reports  200 {"reports": ...} with a valid bearer token, else 401.
  other /api/...          200 {} with a valid bearer token, else 401.
  GET  /downloads/latest.json  200 with the configured release, 404 while there is none.
  POST /hook              200 {} (the webhook).
  anything else           404 {"message": "Not found"}.
"""
import base64
import hashlib
import json
import secrets
import signal
import socket
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

DEFAULT_CONFIG = {
    "client_id": "pedalwick-test-client",
    "expires_in": 3600,
    "rotate_refresh": True,
    "strava_status": "connected",
    "strava_athlete": "Ada Rider",
    "email": "rider@example.com",
    "user": {"id": "user-1", "strava": {"connected": False}, "webhook": {"configured": False}},
    "job": {"id": "job-1", "statuses": ["processing", "complete"], "error": "",
            "url": "https://www.strava.com/activities/1"},
    "equipment_reports": [],
    "release": None,
}


def b64url(data: bytes) -> str:
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode("ascii")


class PeerState:
    def __init__(self):
        self.lock = threading.Lock()
        self.reset()

    def reset(self):
        self.config = json.loads(json.dumps(DEFAULT_CONFIG))
        self.scripts = []
        self.requests = []
        self.issued = []
        self.codes = {}  # code -> {"challenge", "client_id", "redirect_uri"}
        self.refresh_tokens = set()
        self.access_tokens = set()
        self.revoked = []
        self.deleted = False
        self.board = None
        self.job = None  # the last posted workout's job: {"workoutId", "step"}
        self.streams = []  # the streamed answers: {"path", "bytes", "sent", "ended", "cut"}

    def new_token(self, kind: str) -> str:
        token = f"{kind}-{secrets.token_urlsafe(24)}"
        self.issued.append(token)
        return token

    def id_token(self) -> str:
        claims = {"sub": self.config["user"].get("id", "user-1")}
        if self.config.get("email") is not None:
            claims["email"] = self.config["email"]
        token = ".".join([b64url(b'{"alg":"none"}'), b64url(json.dumps(claims).encode()), b64url(b"peer")])
        self.issued.append(token)
        return token

    def token_answer(self, with_refresh: bool) -> dict:
        access = self.new_token("access")
        self.access_tokens.add(access)
        answer = {"access_token": access, "token_type": "Bearer", "expires_in": self.config["expires_in"],
                  "id_token": self.id_token()}
        if with_refresh:
            refresh = self.new_token("refresh")
            self.refresh_tokens.add(refresh)
            answer["refresh_token"] = refresh
        return answer

    def job_answer(self) -> dict:
        settings = self.config["job"]
        statuses = ["approved"] + list(settings["statuses"])
        status = statuses[min(self.job["step"], len(statuses) - 1)]
        job = {"id": settings["id"], "workoutId": self.job["workoutId"], "status": status, "error": ""}
        if status == "failed":
            job["error"] = settings["error"]
        if status == "complete":
            job["stravaActivityUrl"] = settings["url"]
        return {"job": job}

    def take_script(self, method: str, path: str):
        for entry in self.scripts:
            if entry.get("path") == path and entry.get("method", method) == method:
                entry["times"] = entry.get("times", 1) - 1
                if entry["times"] <= 0:
                    self.scripts.remove(entry)
                return entry
        return None


STATE = PeerState()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):  # quiet: the tests read the recorded requests instead
        pass

    def handle(self):
        try:
            super().handle()
        except (ConnectionError, TimeoutError):
            pass  # the client gave up first (a test's time-out), or the connection was dropped on purpose

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")

    def do_PUT(self):
        self.handle_any("PUT")

    def do_DELETE(self):
        self.handle_any("DELETE")

    def do_PATCH(self):
        self.handle_any("PATCH")

    # -- plumbing --

    def handle_any(self, method: str):
        parsed = urllib.parse.urlsplit(self.path)
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        if parsed.path.startswith("/_peer/"):
            self.control(method, parsed.path[len("/_peer/"):], body)
            return
        with STATE.lock:
            STATE.requests.append({
                "method": method, "path": parsed.path, "query": parsed.query,
                "headers": {k.lower(): v for k, v in self.headers.items()},
                "body": body.decode("utf-8", "replace"),
            })
            entry = STATE.take_script(method, parsed.path)
        if entry is not None:
            self.scripted(entry)
            return
        self.default(method, parsed, body)

    def answer(self, status: int, payload=None, raw: bytes = None, headers=None):
        data = raw if raw is not None else (b"" if payload is None else json.dumps(payload).encode())
        self.send_response(status)
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        if raw is None and payload is not None:
            self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def scripted(self, entry: dict):
        if entry.get("delay"):
            time.sleep(float(entry["delay"]))
        if entry.get("drop"):
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        if "stream" in entry:
            self.stream(entry["stream"])
        elif "json" in entry:
            self.answer(entry.get("status", 200), entry["json"], headers=entry.get("headers"))
        else:
            self.answer(entry.get("status", 200), raw=entry.get("body", "").encode(), headers=entry.get("headers"))

    def stream(self, settings: dict):
        total = int(settings["bytes"])
        chunk = b"x" * int(settings.get("chunk", 65536))
        record = {"path": urllib.parse.urlsplit(self.path).path, "bytes": total, "sent": 0, "ended": False,
                  "cut": False}
        with STATE.lock:
            STATE.streams.append(record)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if settings.get("declare"):
            self.send_header("Content-Length", str(total))
        else:
            self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True
        try:
            while record["sent"] < total:
                part = chunk[:total - record["sent"]]
                self.wfile.write(part)
                self.wfile.flush()
                record["sent"] += len(part)
                time.sleep(float(settings.get("pause", 0.002)))
        except (ConnectionError, OSError):
            record["cut"] = True
        record["ended"] = True

    def control(self, method: str, command: str, body: bytes):
        request = json.loads(body) if body else {}
        with STATE.lock:
            if command == "script" and method == "POST":
                STATE.scripts.append(request)
                self.answer(200, {})
            elif command == "unscript" and method == "POST":
                STATE.scripts = [entry for entry in STATE.scripts if entry.get("path") != request.get("path")]
                self.answer(200, {})
            elif command == "requests":
                self.answer(200, STATE.requests)
            elif command == "tokens":
                self.answer(200, STATE.issued)
            elif command == "grant" and method == "POST":
                if "email" in request:
                    STATE.config["email"] = request["email"]
                refresh = STATE.new_token("refresh")
                STATE.refresh_tokens.add(refresh)
                self.answer(200, {"refresh_token": refresh})
            elif command == "expire" and method == "POST":
                STATE.access_tokens.clear()
                self.answer(200, {})
            elif command == "config" and method == "POST":
                STATE.config.update(request)
                self.answer(200, STATE.config)
            elif command == "state":
                self.answer(200, {"deleted": STATE.deleted, "revoked": STATE.revoked, "streams": STATE.streams})
            elif command == "reset" and method == "POST":
                STATE.reset()
                self.answer(200, {})
            elif command == "stop" and method == "POST":
                self.answer(200, {})
                threading.Thread(target=self.server.shutdown, daemon=True).start()
            else:
                self.answer(404, {"message": "No such control: " + command})

    # -- the services --

    def default(self, method: str, parsed, body: bytes):
        path = parsed.path
        if path == "/oauth2/authorize" and method == "GET":
            self.authorize(dict(urllib.parse.parse_qsl(parsed.query)))
        elif path == "/oauth2/token" and method == "POST":
            self.token(dict(urllib.parse.parse_qsl(body.decode("utf-8", "replace"))))
        elif path == "/oauth2/revoke" and method == "POST":
            form = dict(urllib.parse.parse_qsl(body.decode("utf-8", "replace")))
            with STATE.lock:
                token = form.get("token", "")
                STATE.refresh_tokens.discard(token)
                STATE.access_tokens.discard(token)
                STATE.revoked.append(token)
            self.answer(200, {})
        elif path.startswith("/api/"):
            self.api(method, path, body)
        elif path == "/hook" and method == "POST":
            self.answer(200, {})
        elif path == "/strava/authorize" and method == "GET":
            with STATE.lock:
                status = STATE.config["strava_status"]
                if status == "connected":
                    STATE.config["user"]["strava"] = {"connected": True, "athleteName": STATE.config["strava_athlete"]}
            self.answer(302, {}, headers={"Location": "pedalwick://strava?" + urllib.parse.urlencode({"status": status})})
        elif path == "/downloads/latest.json" and method == "GET":
            with STATE.lock:
                release = STATE.config["release"]
            if release is None:
                self.answer(404, {"message": "Not found"})
            else:
                self.answer(200, release)
        else:
            self.answer(404, {"message": "Not found"})

    def authorize(self, query: dict):
        required = ["client_id", "redirect_uri", "response_type", "code_challenge", "code_challenge_method", "state"]
        with STATE.lock:
            if any(not query.get(name) for name in required) or query["response_type"] != "code" \
                    or query["code_challenge_method"] != "S256" or query["client_id"] != STATE.config["client_id"]:
                self.answer(400, {"error": "invalid_request"})
                return
            code = STATE.new_token("code")
            STATE.codes[code] = {"challenge": query["code_challenge"], "client_id": query["client_id"],
                                 "redirect_uri": query["redirect_uri"]}
        target = query["redirect_uri"] + "?" + urllib.parse.urlencode({"code": code, "state": query["state"]})
        self.answer(302, {}, headers={"Location": target})

    def token(self, form: dict):
        with STATE.lock:
            grant = form.get("grant_type")
            if form.get("client_id") != STATE.config["client_id"]:
                self.answer(400, {"error": "invalid_client"})
            elif grant == "authorization_code":
                code = STATE.codes.pop(form.get("code", ""), None)
                verifier = form.get("code_verifier", "")
                if code is None or code["redirect_uri"] != form.get("redirect_uri") \
                        or b64url(hashlib.sha256(verifier.encode()).digest()) != code["challenge"]:
                    self.answer(400, {"error": "invalid_grant"})
                else:
                    self.answer(200, STATE.token_answer(with_refresh=True))
            elif grant == "refresh_token":
                refresh = form.get("refresh_token", "")
                if refresh not in STATE.refresh_tokens:
                    self.answer(400, {"error": "invalid_grant"})
                else:
                    rotate = STATE.config["rotate_refresh"]
                    if rotate:
                        STATE.refresh_tokens.discard(refresh)
                    self.answer(200, STATE.token_answer(with_refresh=rotate))
            else:
                self.answer(400, {"error": "unsupported_grant_type"})

    def api(self, method: str, path: str, body: bytes):
        authorization = self.headers.get("Authorization", "")
        with STATE.lock:
            token = authorization[len("Bearer "):] if authorization.startswith("Bearer ") else None
            if (path, method) in (("/api/usage", "POST"), ("/api/crash-reports", "POST")) and not authorization:
                self.answer(200, {})
            elif token is None or token not in STATE.access_tokens:
                self.answer(401, {"message": "Unauthorized"})
            elif path == "/api/device-reports" and method == "GET":
                self.answer(200, {"reports": STATE.config["equipment_reports"]})
            elif path == "/api/me" and method == "GET":
                self.answer(200, {"user": STATE.config["user"]})
            elif path == "/api/me" and method == "DELETE":
                STATE.deleted = True
                self.answer(200, {})
            elif path == "/api/territory" and method == "PUT":
                try:
                    STATE.board = json.loads(body).get("board")
                    self.answer(200, {})
                except (ValueError, AttributeError):
                    self.answer(400, {"message": "Not a board"})
            elif path == "/api/territory" and method == "GET":
                self.answer(200, {"board": STATE.board})
            elif path == "/api/me/ftp" and method == "PUT":
                try:
                    sent = json.loads(body)
                    STATE.config["user"]["ftp"] = {"watts": sent["watts"], "test": sent["test"]}
                    self.answer(200, {"user": STATE.config["user"]})
                except (ValueError, KeyError, TypeError):
                    self.answer(400, {"message": "Not an FTP"})
            elif path == "/api/strava/waitlist" and method == "POST":
                STATE.config["user"].setdefault("strava", {})["waitlisted"] = True
                self.answer(200, {"user": STATE.config["user"]})
            elif path == "/api/strava/connect" and method == "POST":
                self.answer(200, {"url": "http://127.0.0.1:%d/strava/authorize" % self.server.server_address[1]})
            elif path == "/api/strava" and method == "DELETE":
                STATE.config["user"]["strava"] = {"connected": False}
                self.answer(200, {})
            elif path == "/api/workouts" and method == "POST":
                STATE.job = {"workoutId": json.loads(body or b"{}").get("workout_id", ""), "step": 0}
                self.answer(200, STATE.job_answer())
            elif path.startswith("/api/workouts/") and method == "GET":
                job_id = urllib.parse.unquote(path[len("/api/workouts/"):])
                if STATE.job is None or job_id != STATE.config["job"]["id"]:
                    self.answer(404, {"message": "No such job"})
                else:
                    STATE.job["step"] += 1
                    self.answer(200, STATE.job_answer())
            else:
                self.answer(200, {})


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    signal.signal(signal.SIGTERM, lambda *_: threading.Thread(target=server.shutdown, daemon=True).start())

    def watch_stdin():  # the test that started us is gone when its end of the pipe closes
        sys.stdin.read()
        server.shutdown()

    threading.Thread(target=watch_stdin, daemon=True).start()
    print(json.dumps({"port": server.server_address[1]}), flush=True)
    server.serve_forever(poll_interval=0.1)
    server.server_close()


if __name__ == "__main__":
    main()
