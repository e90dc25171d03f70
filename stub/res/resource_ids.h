/* Identifiers of the installer's resources and of the dialog controls the
   code addresses: the one place they are written. Plain #defines so that
   both the resource compiler (stub_resources.rc) and the stub's code include
   this file. */
#ifndef VELTRANE_RES_RESOURCE_IDS_H
#define VELTRANE_RES_RESOURCE_IDS_H

#define AppIconId 101         /* class icon and the file's icon */
#define ExtractDialogId 103   /* shown while the payload is written */
#define OrderDialogId 104     /* closing order-information panel */
#define SaverLineId 1001      /* dialog 103: "<name> Bildschirmschoner" */
#define MarkerResourceId 1000 /* name of the LASTRES marker resource */

#endif
