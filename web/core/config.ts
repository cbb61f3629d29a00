// The service's addresses, fixed when the front end is built; the default build talks to the local service.
export const API_BASE: string = __API_BASE__.replace(/\/+$/, "");
export const GATEWAY_URL: string = __GATEWAY_URL__;
