#!/usr/bin/env python3
"""The service peer's own checks: it starts as the tests start it, and its identity provider enforces PKCE,
the client id, single-use codes and rotating refresh tokens the way the application relies on."""
import base64
import hashlib
import json
import os
import subprocess
import sys
import unittest
import urllib.error
import urllib.parse
import urllib.request

PEER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "service_peer.py")


class NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args, **kwargs):
        return None


class ServicePeerTest(unittest.TestCase):
    def setUp(self):
        self.process = subprocess.Popen([sys.executable, PEER], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.base = "http://127.0.0.1:%d" % json.loads(self.process.stdout.readline())["port"]
        self.opener = urllib.request.build_opener(NoRedirect)

    def tearDown(self):
        self.process.stdin.close()
        self.process.stdout.close()
        self.assertEqual(self.process.wait(timeout=10), 0)

    def call(self, method, path, body=None, form=None, headers=None):
        data = json.dumps(body).encode() if body is not None else None
        if form is not None:
            data = urllib.parse.urlencode(form).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method, headers=headers or {})
        try:
            with self.opener.open(request, timeout=10) as answer:
                return answer.status, answer.read(), answer.headers
        except urllib.error.HTTPError as error:
            return error.code, error.read(), error.headers

    def authorize(self, verifier):
        challenge = base64.urlsafe_b64encode(hashlib.sha256(verifier.encode()).digest()).rstrip(b"=").decode()
        query = urllib.parse.urlencode({"client_id": "pedalwick-test-client", "redirect_uri": "pedalwick://oauth-callback",
                                        "response_type": "code", "scope": "openid offline_access",
                                        "code_challenge": challenge, "code_challenge_method": "S256",
                                        "state": "st4te"})
        status, _, headers = self.call("GET", "/oauth2/authorize?" + query)
        self.assertEqual(status, 302)
        location = urllib.parse.urlsplit(headers["Location"])
        self.assertEqual(location.scheme + "://" + location.netloc, "pedalwick://oauth-callback")
        back = dict(urllib.parse.parse_qsl(location.query))
        self.assertEqual(back["state"], "st4te")
        return back["code"]

    def exchange(self, code, verifier):
        return self.call("POST", "/oauth2/token", form={"grant_type": "authorization_code", "code": code,
                                                       "redirect_uri": "pedalwick://oauth-callback",
                                                       "client_id": "pedalwick-test-client", "code_verifier": verifier})

    def test_the_code_needs_the_verifier_of_its_challenge(self):
        verifier = "v" * 43
        status, _, _ = self.exchange(self.authorize(verifier), "w" * 43)
        self.assertEqual(status, 400)
        code = self.authorize(verifier)
        status, body, _ = self.exchange(code, verifier)
        self.assertEqual(status, 200)
        tokens = json.loads(body)
        self.assertEqual(set(tokens) >= {"access_token", "refresh_token", "id_token", "expires_in"}, True)
        self.assertEqual(self.exchange(code, verifier)[0], 400)  # a code works once

        status, body, _ = self.call("GET", "/api/me", headers={"Authorization": "Bearer " + tokens["access_token"]})
        self.assertEqual(status, 200)
        self.assertIn("user", json.loads(body))

    def test_refresh_tokens_rotate(self):
        refresh = json.loads(self.call("POST", "/_peer/grant", body={})[1])["refresh_token"]
        form = {"grant_type": "refresh_token", "refresh_token": refresh, "client_id": "pedalwick-test-client"}
        status, body, _ = self.call("POST", "/oauth2/token", form=form)
        self.assertEqual(status, 200)
        self.assertNotEqual(json.loads(body)["refresh_token"], refresh)
        self.assertEqual(self.call("POST", "/oauth2/token", form=form)[0], 400)

    def test_scripts_answer_in_order_and_requests_are_recorded(self):
        self.call("POST", "/_peer/script", body={"method": "GET", "path": "/api/me", "status": 503,
                                                  "json": {"message": "down"}, "times": 2})
        self.assertEqual(self.call("GET", "/api/me")[0], 503)
        self.assertEqual(self.call("GET", "/api/me")[0], 503)
        self.assertEqual(self.call("GET", "/api/me")[0], 401)
        recorded = json.loads(self.call("GET", "/_peer/requests")[1])
        self.assertEqual([r["path"] for r in recorded], ["/api/me"] * 3)

    def test_unscript_forgets_what_is_queued_for_its_path_only(self):
        self.call("POST", "/_peer/script", body={"path": "/api/me", "status": 503, "times": 50})
        self.call("POST", "/_peer/script", body={"path": "/api/usage", "status": 500})
        self.assertEqual(self.call("GET", "/api/me")[0], 503)
        self.assertEqual(self.call("POST", "/_peer/unscript", body={"path": "/api/me"})[0], 200)
        self.assertEqual(self.call("GET", "/api/me")[0], 401)
        self.assertEqual(self.call("POST", "/api/usage", body={})[0], 500)

    def test_usage_and_crash_reports_need_no_token_and_the_board_is_kept(self):
        self.assertEqual(self.call("POST", "/api/usage", body={"launches": 1})[0], 200)
        self.assertEqual(self.call("POST", "/api/crash-reports", body={})[0], 200)
        self.assertEqual(self.call("POST", "/api/crash-reports", body={}, headers={"Authorization": "Bearer x"})[0], 401)
        self.assertEqual(self.call("PUT", "/api/territory", body={"board": "AA=="})[0], 401)
        bearer = {"Authorization": "Bearer " + self.access_token()}
        self.assertEqual(json.loads(self.call("GET", "/api/territory", headers=bearer)[1]), {"board": None})
        self.assertEqual(self.call("PUT", "/api/territory", body={"board": "AA=="}, headers=bearer)[0], 200)
        self.assertEqual(json.loads(self.call("GET", "/api/territory", headers=bearer)[1]), {"board": "AA=="})

    def test_an_upload_job_moves_one_status_on_at_each_poll(self):
        self.call("POST", "/_peer/config", body={"job": {"id": "job/1", "statuses": ["processing", "failed"],
                                                         "error": "duplicate", "url": ""}})
        token = self.access_token()
        auth = {"Authorization": "Bearer " + token}
        status, body, _ = self.call("POST", "/api/workouts", body={"workout_id": "w-1"}, headers=auth)
        self.assertEqual(status, 200)
        self.assertEqual(json.loads(body)["job"], {"id": "job/1", "workoutId": "w-1", "status": "approved", "error": ""})
        polls = [json.loads(self.call("GET", "/api/workouts/job%2F1", headers=auth)[1])["job"] for _ in range(3)]
        self.assertEqual([(j["status"], j["error"]) for j in polls],
                         [("processing", ""), ("failed", "duplicate"), ("failed", "duplicate")])
        self.assertEqual(self.call("GET", "/api/workouts/job", headers=auth)[0], 404)

    def test_the_release_feed_and_the_support_endpoints(self):
        self.assertEqual(self.call("GET", "/downloads/latest.json")[0], 404)
        release = {"version": "2.0", "build": 20, "url": "https://pedalwick.app/d/2.0"}
        self.call("POST", "/_peer/config", body={"release": release, "equipment_reports": [{"workoutId": "w1"}]})
        status, body, _ = self.call("GET", "/downloads/latest.json")
        self.assertEqual((status, json.loads(body)), (200, release))
        self.assertEqual(self.call("GET", "/api/device-reports")[0], 401)
        bearer = {"Authorization": "Bearer " + self.access_token()}
        status, body, _ = self.call("GET", "/api/device-reports", headers=bearer)
        self.assertEqual((status, json.loads(body)), (200, {"reports": [{"workoutId": "w1"}]}))

    def test_a_stream_read_whole_ends_uncut(self):
        for declare in (False, True):
            self.call("POST", "/_peer/script", body={"path": "/big", "stream": {"bytes": 200000, "chunk": 30000,
                                                                                "pause": 0, "declare": declare}})
            status, body, _ = self.call("GET", "/big")
            self.assertEqual((status, len(body), set(body)), (200, 200000, {ord("x")}))
        streams = json.loads(self.call("GET", "/_peer/state")[1])["streams"]
        self.assertEqual([(s["sent"], s["ended"], s["cut"]) for s in streams], [(200000, True, False)] * 2)

    def access_token(self):
        refresh = json.loads(self.call("POST", "/_peer/grant", body={})[1])["refresh_token"]
        form = {"grant_type": "refresh_token", "refresh_token": refresh, "client_id": "pedalwick-test-client"}
        return json.loads(self.call("POST", "/oauth2/token", form=form)[1])["access_token"]


if __name__ == "__main__":
    unittest.main()
