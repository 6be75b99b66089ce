# Prepares a local moto server for the cloud tests and reads what was stored.
#   cloud_setup.py <endpoint> setup   -> JSON with the pool, client, identity pool, bucket and users
#   cloud_setup.py <endpoint> list <bucket>  -> one "<key> <size>" line per object
#   cloud_setup.py <endpoint> get <bucket> <key>  -> the object's bytes on standard output
import json
import sys
import time

import boto3

endpoint, command = sys.argv[1], sys.argv[2]
region = "ap-northeast-1"
session = boto3.session.Session(aws_access_key_id="testing", aws_secret_access_key="testing", region_name=region)


def client(name):
    return session.client(name, endpoint_url=endpoint)


def wait_for_server():
    for _ in range(600):
        try:
            client("s3").list_buckets()
            return
        except Exception:
            time.sleep(0.1)
    raise SystemExit("moto_server did not answer")


if command == "setup":
    wait_for_server()
    idp = client("cognito-idp")
    pool = idp.create_user_pool(PoolName="tavrin")["UserPool"]["Id"]
    app = idp.create_user_pool_client(UserPoolId=pool, ClientName="tavrin",
                                      ExplicitAuthFlows=["ALLOW_USER_PASSWORD_AUTH"])["UserPoolClient"]["ClientId"]
    idp.admin_create_user(UserPoolId=pool, Username="tech01", TemporaryPassword="Temp-pass1!")
    idp.admin_set_user_password(UserPoolId=pool, Username="tech01", Password="Right-pass1!", Permanent=True)
    idp.admin_create_user(UserPoolId=pool, Username="tech02", TemporaryPassword="Temp-pass2!")
    identity = client("cognito-identity").create_identity_pool(
        IdentityPoolName="tavrin", AllowUnauthenticatedIdentities=False,
        CognitoIdentityProviders=[{"ProviderName": "cognito-idp.%s.amazonaws.com/%s" % (region, pool),
                                   "ClientId": app}])["IdentityPoolId"]
    client("s3").create_bucket(Bucket="tavrin-test", CreateBucketConfiguration={"LocationConstraint": region})
    print(json.dumps({"region": region, "clientId": app, "userPoolId": pool, "identityPoolId": identity,
                      "bucket": "tavrin-test", "user": "tech01", "password": "Right-pass1!",
                      "challengeUser": "tech02", "challengePassword": "Temp-pass2!"}))
elif command == "list":
    answer = client("s3").list_objects_v2(Bucket=sys.argv[3])
    for item in answer.get("Contents", []):
        print("%s %d" % (item["Key"], item["Size"]))
elif command == "get":
    body = client("s3").get_object(Bucket=sys.argv[3], Key=sys.argv[4])["Body"].read()
    sys.stdout.buffer.write(body)
